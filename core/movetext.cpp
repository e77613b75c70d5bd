/*
 * Turns a move into coordinate text, and a typed word back into squares without judging whether
 * such a move is possible. Files and ranks count from 0, so "e2" is file 4, rank 1.
 */
#include "core/movetext.h"

#include "core/castling.h"

const char* moveText(Move m, char* buf) {
    // Indexed by the promotion piece's number, so it relies on knight to queen being 2 to 5.
    static const char kPromotionLetter[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
    if (m == 0) {
        buf[0] = buf[1] = buf[2] = '.';
        buf[3] = 0;
        return buf;
    }
    const int from = moveFrom(m), to = (m & kChess960CastlingFlag) ? kingTakesRookSquares(m).to : moveTo(m);
    int n = 0;
    buf[n++] = char('a' + fileOf(from));
    buf[n++] = char('1' + rankOf(from));
    buf[n++] = char('a' + fileOf(to));
    buf[n++] = char('1' + rankOf(to));
    if (movePromotion(m)) buf[n++] = kPromotionLetter[movePromotion(m)];
    buf[n] = 0;
    return buf;
}

bool parseMoveText(const char* word, MoveText& out) {
    // Counting stops at the terminator, so a short word is rejected before its missing characters
    // are read.
    int len = 0;
    while (len < 5 && word[len]) ++len;
    if (len < 4) return false;
    auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; };
    auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '1' : -1; };
    const int ff = file(word[0]), fr = rank(word[1]), tf = file(word[2]), tr = rank(word[3]);
    // Tested before out is written: a rejected word leaves it unchanged.
    if (ff < 0 || fr < 0 || tf < 0 || tr < 0) return false;
    out.from = makeSquare(ff, fr);
    out.to = makeSquare(tf, tr);
    out.promotion = 0;
    if (len == 5) {
        switch (word[4]) {
            case 'q': out.promotion = Queen; break;
            case 'r': out.promotion = Rook; break;
            case 'b': out.promotion = Bishop; break;
            case 'n': out.promotion = Knight; break;
            default: break;
        }
    }
    return true;
}
