#include "frontend/movetext.h"

#include <cstdio>

#include "core/position.h"
#include "frontend/settings.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

const char* moveText(Move m, char* buf) {
    static const char kPromotionLetter[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
    if (m == 0) {
        buf[0] = buf[1] = buf[2] = '.';
        buf[3] = 0;
        return buf;
    }
    int from = moveFrom(m), to = moveTo(m), n = 0;
    buf[n++] = char('a' + fileOf(from));
    buf[n++] = char('1' + rankOf(from));
    buf[n++] = char('a' + fileOf(to));
    buf[n++] = char('1' + rankOf(to));
    if (movePromotion(m)) buf[n++] = kPromotionLetter[movePromotion(m)];
    buf[n] = 0;
    return buf;
}

void printMove(Move m) {
    char buf[8];
    std::fputs(moveText(m, buf), stdout);
}

Move parseUserMove(const char* word) {
    int len = 0;
    while (len < 5 && word[len]) ++len;
    if (len < 4) return 0;
    auto file = [](char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; };
    auto rank = [](char c) { return c >= '1' && c <= '8' ? c - '1' : -1; };
    int ff = file(word[0]), fr = rank(word[1]), tf = file(word[2]), tr = rank(word[3]);
    if (ff < 0 || fr < 0 || tf < 0 || tr < 0) return 0;
    int from = ff + 8 * fr, to = tf + 8 * tr, promotion = 0;
    if (len == 5) {
        switch (word[4]) {
            case 'q': promotion = Queen; break;
            case 'r': promotion = Rook; break;
            case 'b': promotion = Bishop; break;
            case 'n': promotion = Knight; break;
            default: promotion = 0;
        }
    }
    int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i) {
        Move m = moveStack[i].move;
        if (moveFrom(m) != from || moveTo(m) != to || movePromotion(m) != promotion) continue;
        if (!makeMove(m)) return 0;
        takeBack();
        return m;
    }
    return 0;
}

void showHint() {
    if (settings.ponderMove == 0) return;
    std::fputs("Hint: ", stdout);
    printMove(settings.ponderMove);
    std::fputs("\n", stdout);
}
