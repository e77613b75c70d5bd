// Castling: the four rights, the home squares of king and rook that each right
// needs, the squares each castling needs empty and safe, the rook's jump, and
// the rights a move loses when it leaves or enters a corner square. Castling
// is an ordinary king move of two files from e1 or e8; position set-up keeps
// only rights whose king and rook are at home, the generator offers castling
// and make move moves the rook along.
#ifndef TORVO_CORE_CASTLING_H
#define TORVO_CORE_CASTLING_H

#include "core/attacks.h"
#include "core/position.h"
#include "core/types.h"

constexpr int WhiteKingSide = 1, WhiteQueenSide = 2, BlackKingSide = 4, BlackQueenSide = 8;
constexpr int kWhiteRights = WhiteKingSide | WhiteQueenSide;
constexpr int kBlackRights = BlackKingSide | BlackQueenSide;

struct CastlingRule {
    int right;  // the rights bit it needs
    int kingFrom, kingTo;
    Bitboard empty;  // squares between king and rook
    int safe[2];     // squares the king crosses and lands on: not attacked
    int rookFrom, rookTo;
};

// King-side before queen-side for each colour; b1 and b8 must be empty but may be attacked.
constexpr CastlingRule kCastlingRules[2][2] = {
    {{WhiteKingSide, 4, 6, 0x60ULL, {5, 6}, 7, 5}, {WhiteQueenSide, 4, 2, 0x0EULL, {3, 2}, 0, 3}},
    {{BlackKingSide, 60, 62, 0x60ULL << 56, {61, 62}, 63, 61},
     {BlackQueenSide, 60, 58, 0x0EULL << 56, {59, 58}, 56, 59}},
};

// Whether the castling of `rule` may be played by the side to move on the
// board `occ`: the right is held, the squares between king and rook are empty,
// and the king crosses and lands on no square the enemy attacks. (Castling out
// of check is the caller's test.)
inline bool castlingAllowed(const Position& pos, const CastlingRule& rule, int enemy, Bitboard occ) {
    return (pos.castling & rule.right) && !(occ & rule.empty) && !squareAttacked(pos, rule.safe[0], enemy, occ) &&
           !squareAttacked(pos, rule.safe[1], enemy, occ);
}

// Whether a king move from `from` to `to` is a castling (recognised from the squares alone).
constexpr bool isCastling(int from, int to) { return (from == 4 || from == 60) && (to - from == 2 || from - to == 2); }

// The rule of the castling whose king lands on `to` (g1, c1, g8 or c8).
constexpr const CastlingRule& castlingRule(int to) {
    return kCastlingRules[to >= 56 ? Black : White][(to & 7) == 6 ? 0 : 1];
}

namespace castling_detail {
struct RightsMask {
    int keep[64];
    constexpr RightsMask() : keep() {
        for (int s = 0; s < 64; ++s) keep[s] = 15;
        keep[0] = 15 & ~WhiteQueenSide;   // a1
        keep[7] = 15 & ~WhiteKingSide;    // h1
        keep[56] = 15 & ~BlackQueenSide;  // a8
        keep[63] = 15 & ~BlackKingSide;   // h8
    }
};
inline constexpr RightsMask kRightsMask{};
}  // namespace castling_detail

// The rights that survive a move touching sq: a rook leaving its corner, a
// rook taken there, or anything arriving there removes that corner's right.
inline constexpr const int (&castlingRightsKept)[64] = castling_detail::kRightsMask.keep;

static_assert(castlingRule(62).rookFrom == 63 && castlingRule(2).rookTo == 3, "rook jumps");

#endif
