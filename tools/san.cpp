#include "tools/san.h"

#include <cstring>

#include "core/castling.h"
#include "core/fen.h"
#include "core/movetext.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {
constexpr char kPieceLetter[8] = {' ', 'P', 'N', 'B', 'R', 'Q', 'K', 'P'};

// The position after m (a legal move of pos).
Position after(const Position& pos, Move m) {
    Position records[2];
    Board b;
    startBoard(b, pos, records, 2);
    makeMove(b, m);
    return b.pos;
}

// The SAN of m without its check sign; moves lists the legal moves of m's position.
std::string bareSan(Move m, const Move* moves, int count) {
    std::string s;
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    if (isCastlingMove(m)) return castlingWing(m) == kKingSide ? "O-O" : "O-O-O";
    const bool capture = moveCaptured(m) != 0;
    if (piece == Pawn) {
        if (capture) {
            s += char('a' + fileOf(from));
            s += 'x';
        }
    } else {
        s += kPieceLetter[piece];
        bool clash = false, sameFile = false, sameRank = false;
        for (int i = 0; i < count; ++i) {
            const Move o = moves[i];
            if (o == m || movePiece(o) != piece || moveTo(o) != to || moveFrom(o) == from) continue;
            clash = true;
            if (fileOf(moveFrom(o)) == fileOf(from)) sameFile = true;
            if (rankOf(moveFrom(o)) == rankOf(from)) sameRank = true;
        }
        if (clash) {
            if (!sameFile) {
                s += char('a' + fileOf(from));
            } else if (!sameRank) {
                s += char('1' + rankOf(from));
            } else {
                s += char('a' + fileOf(from));
                s += char('1' + rankOf(from));
            }
        }
        if (capture) s += 'x';
    }
    s += char('a' + fileOf(to));
    s += char('1' + rankOf(to));
    if (movePromotion(m)) {
        s += '=';
        s += kPieceLetter[movePromotion(m)];
    }
    return s;
}

// The word without check, mate and annotation signs, "0" read as "O" in castling.
std::string normalised(const char* word) {
    std::string s(word);
    while (!s.empty() && std::strchr("+#!?", s.back())) s.pop_back();
    if (s == "0-0" || s == "0-0-0") {
        for (char& c : s)
            if (c == '0') c = 'O';
    }
    return s;
}
}  // namespace

bool noLegalMove(const Position& pos) { return countLegalMoves(pos, 1) == 0; }

std::string sanOf(const Position& pos, Move m) {
    Move moves[kMaxMovesPerPly];
    const int count = legalMoves(pos, moves);
    std::string s = bareSan(m, moves, count);
    const Position next = after(pos, m);
    if (next.inCheck) s += noLegalMove(next) ? '#' : '+';
    return s;
}

Move parseSan(const Position& pos, const char* word) {
    const std::vector<Move> candidates = sanCandidates(pos, word);
    return candidates.size() == 1 ? candidates[0] : 0;
}

std::vector<Move> sanCandidates(const Position& pos, const char* word) {
    std::string w = normalised(word);
    if (w.empty() || w.size() > 12) return {};
    Move moves[kMaxMovesPerPly];
    const int count = legalMoves(pos, moves);
    if (w == "O-O" || w == "O-O-O") {
        for (int i = 0; i < count; ++i)
            if (isCastlingMove(moves[i]) && (castlingWing(moves[i]) == kKingSide) == (w == "O-O")) return {moves[i]};
        return {};
    }
    // [piece] [from file] [from rank] [x] to-square [=promotion]
    int piece = Pawn;
    std::size_t at = 0;
    if (const char* p = std::strchr("NBRQK", w[0]); p && w[0]) {
        piece = int(p - "NBRQK") + Knight;
        at = 1;
    }
    int promotion = 0;
    std::string rest;
    for (std::size_t i = at; i < w.size(); ++i) {
        const char c = w[i];
        if (c == 'x' || c == ':' || c == '-') continue;
        if (c == '=' || (piece == Pawn && std::strchr("NBRQ", c) && c)) {
            const char letter = c == '=' ? (i + 1 < w.size() ? w[++i] : ' ') : c;
            const char* p = std::strchr("NBRQ", letter);
            if (!p || !letter || i + 1 != w.size()) return {};
            promotion = int(p - "NBRQ") + Knight;
            continue;
        }
        rest += c;
    }
    std::vector<Move> found;
    if (rest.size() >= 2 && rest.size() <= 4) {
        const char toFile = rest[rest.size() - 2], toRank = rest[rest.size() - 1];
        int fromFile = -1, fromRank = -1;
        bool ok = toFile >= 'a' && toFile <= 'h' && toRank >= '1' && toRank <= '8';
        for (std::size_t i = 0; ok && i + 2 < rest.size(); ++i) {
            const char c = rest[i];
            if (c >= 'a' && c <= 'h' && fromFile < 0 && fromRank < 0)
                fromFile = c - 'a';
            else if (c >= '1' && c <= '8' && fromRank < 0)
                fromRank = c - '1';
            else
                ok = false;
        }
        const int to = makeSquare(toFile - 'a', toRank - '1');
        for (int i = 0; ok && i < count; ++i) {
            const Move m = moves[i];
            if (movePiece(m) != piece || moveTo(m) != to || movePromotion(m) != promotion) continue;
            if (fromFile >= 0 && fileOf(moveFrom(m)) != fromFile) continue;
            if (fromRank >= 0 && rankOf(moveFrom(m)) != fromRank) continue;
            if (piece == Pawn && moveCaptured(m) && fromFile < 0) continue;  // "d5" is no capture
            found.push_back(m);
        }
    }
    if (!found.empty()) return found;
    // Coordinate words; a promotion needs its piece letter.
    MoveText t;
    if (w.size() < 4 || w.size() > 5 || !parseMoveText(w.c_str(), t)) return {};
    if (w.size() == 5 && !t.promotion) return {};
    const Move m = findLegalMove(pos, t.from, t.to, t.promotion);
    if (!m || movePromotion(m) != t.promotion) return {};
    return {m};
}

std::string coordinateOf(Move m) {
    char buf[8];
    return moveText(m, buf);
}

std::string fenOf(const Position& pos) {
    std::string s;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int sq = makeSquare(file, rank);
            const int w = pieceOn(pos, sq, White), b = pieceOn(pos, sq, Black);
            if (!w && !b) {
                ++empty;
                continue;
            }
            if (empty) s += char('0' + empty);
            empty = 0;
            const char letter = kPieceLetter[w ? w : b];
            s += w ? letter : char(letter - 'A' + 'a');
        }
        if (empty) s += char('0' + empty);
        if (rank) s += '/';
    }
    s += pos.side == White ? " w " : " b ";
    char castling[kMaxCastlingFieldLength + 1];
    s += writeCastlingField(pos, castling);
    s += ' ';
    if (pos.epSquare == NoSquare) {
        s += '-';
    } else {
        s += char('a' + fileOf(pos.epSquare));
        s += char('1' + rankOf(pos.epSquare));
    }
    s += ' ' + std::to_string(pos.fifty) + ' ' + std::to_string(pos.moveNumber);
    return s;
}
