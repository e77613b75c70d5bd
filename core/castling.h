// Castling: the four rights, the home squares of king and rook that each right
// needs, the squares each castling needs empty and safe, the rook's jump, and
// the rights a move loses when it leaves or enters a rook's square.
//
// Standard chess: castling is an ordinary king move of two files from e1 or e8
// (the move word e1g1); position set-up keeps only rights whose king and rook
// are at home, the generator offers castling and make move moves the rook
// along. Chess960: the king stands anywhere between its two rooks on its back
// rank and each right names its rook (Position::castlingRook); castling puts
// the king on the c- or g-file and that rook beside it on the d- or f-file, as
// in standard chess. Its move word is the king's move to its target square
// with kChess960CastlingFlag and the rook's file (see packChess960Castling).
#ifndef TORVO_CORE_CASTLING_H
#define TORVO_CORE_CASTLING_H

#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "core/types.h"

constexpr int WhiteKingSide = 1, WhiteQueenSide = 2, BlackKingSide = 4, BlackQueenSide = 8;
constexpr int kWhiteRights = WhiteKingSide | WhiteQueenSide;
constexpr int kBlackRights = BlackKingSide | BlackQueenSide;

// The wings, in the order the generator offers them.
constexpr int kKingSide = 0, kQueenSide = 1;
// The index (0..3, as Position::castlingRook) and the bit of colour's right on a wing.
constexpr int castlingIndex(int colour, int wing) { return 2 * colour + wing; }
constexpr int castlingRight(int colour, int wing) { return 1 << castlingIndex(colour, wing); }

// The files a castling king and rook land on.
constexpr int kKingTargetFile[2] = {6, 2};  // by wing: g, c
constexpr int kRookTargetFile[2] = {5, 3};  // by wing: f, d

struct CastlingRule {
    int right;  // the rights bit it needs
    int kingFrom, kingTo;
    Bitboard empty;  // squares that must be empty: those the king and the rook cross and land on, but theirs
    Bitboard safe;   // squares the king crosses and lands on, its start apart: not attacked
    int rookFrom, rookTo;
};

// Standard chess, king-side before queen-side for each colour; b1 and b8 must
// be empty but may be attacked.
constexpr CastlingRule kCastlingRules[2][2] = {
    {{WhiteKingSide, 4, 6, 0x60ULL, 0x60ULL, 7, 5}, {WhiteQueenSide, 4, 2, 0x0EULL, 0x0CULL, 0, 3}},
    {{BlackKingSide, 60, 62, 0x60ULL << 56, 0x60ULL << 56, 63, 61},
     {BlackQueenSide, 60, 58, 0x0EULL << 56, 0x0CULL << 56, 56, 59}},
};

// The squares of one rank from a to b, both included.
constexpr Bitboard rankSpan(int a, int b) {
    const int low = a < b ? a : b, high = a < b ? b : a;
    return (~Bitboard(0) << low) & (~Bitboard(0) >> (63 - high));
}

// The Chess960 castling of colour on `wing` with its king on kingFrom and the
// rook of that right on rookFrom (both on colour's back rank).
constexpr CastlingRule chess960Rule(int colour, int wing, int kingFrom, int rookFrom) {
    const int rank = colour == White ? 0 : 7;
    const int kingTo = makeSquare(kKingTargetFile[wing], rank), rookTo = makeSquare(kRookTargetFile[wing], rank);
    const Bitboard movers = squareBit[kingFrom] | squareBit[rookFrom];
    const Bitboard kingPath = rankSpan(kingFrom, kingTo);
    return {castlingRight(colour, wing),     kingFrom, kingTo, (kingPath | rankSpan(rookFrom, rookTo)) & ~movers,
            kingPath & ~squareBit[kingFrom], rookFrom, rookTo};
}

// The castling of colour on `wing` in pos, standard or Chess960 (meaningful
// while colour holds that right).
inline CastlingRule castlingRuleOf(const Position& pos, int colour, int wing) {
    if (!pos.chess960) return kCastlingRules[colour][wing];
    return chess960Rule(colour, wing, pos.kingSquare[colour], pos.castlingRook[castlingIndex(colour, wing)]);
}

// The move word of the castling of `rule` for the side to move of pos.
inline Move castlingMove(const Position& pos, const CastlingRule& rule) {
    return pos.chess960 ? packChess960Castling(rule.kingFrom, rule.kingTo, rule.rookFrom)
                        : packMove(King, pos.kingSquare[pos.side], rule.kingTo);
}

// Whether the castling of `rule` may be played by the side to move on the
// board `occ`: the right is held, the squares the king and the rook cross and
// land on are empty (but for those two), and the king crosses and lands on no
// square the enemy attacks. (Castling out of check is the caller's test; a
// Chess960 king that an enemy slider would see once its rook has left is make
// move's.)
inline bool castlingAllowed(const Position& pos, const CastlingRule& rule, int enemy, Bitboard occ) {
    if (!(pos.castling & rule.right) || (occ & rule.empty)) return false;
    for (Bitboard safe = rule.safe; safe; safe &= safe - 1)
        if (squareAttacked(pos, lowestSquare(safe), enemy, occ)) return false;
    return true;
}

// Whether a king move from `from` to `to` is a standard castling (recognised from the squares alone).
constexpr bool isCastling(int from, int to) { return (from == 4 || from == 60) && (to - from == 2 || from - to == 2); }

// Whether m castles, in standard chess or in Chess960.
constexpr bool isCastlingMove(Move m) {
    return (m & kChess960CastlingFlag) || (movePiece(m) == King && isCastling(moveFrom(m), moveTo(m)));
}
// The wing of castling m.
constexpr int castlingWing(Move m) { return fileOf(moveTo(m)) == kKingTargetFile[kKingSide] ? kKingSide : kQueenSide; }
// Where the rook of castling m stands before it and lands.
constexpr int castlingRookFrom(Move m) {
    if (m & kChess960CastlingFlag) return makeSquare(int((m >> kCastlingRookFileShift) & 7), rankOf(moveFrom(m)));
    return castlingWing(m) == kKingSide ? moveFrom(m) + 3 : moveFrom(m) - 4;
}
constexpr int castlingRookTo(Move m) { return makeSquare(kRookTargetFile[castlingWing(m)], rankOf(moveTo(m))); }

// The squares of castling m as the king taking its own rook (e1h1; b1a1 for a
// Chess960 king on b1 castling with the rook on a1), as UCI writes Chess960
// castling: the king's square and the rook's.
struct CastlingText {
    int from, to;
};
constexpr CastlingText kingTakesRookSquares(Move m) { return {moveFrom(m), castlingRookFrom(m)}; }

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

// Standard chess: the rights that survive a move touching sq: a rook leaving
// its corner, a rook taken there, or anything arriving there removes that
// corner's right.
inline constexpr const int (&castlingRightsKept)[64] = castling_detail::kRightsMask.keep;

// The rights of pos that survive a move from `from` to `to` (the king's own
// move takes its side's rights apart from this): in Chess960 a move leaving or
// entering the square of a right's rook removes that right.
// (Out of line: make move, which inlines the standard table, stays small.)
int chess960RightsKept(const Position& pos, int from, int to);
inline int rightsKeptAfter(const Position& pos, int from, int to) {
    return pos.chess960 ? chess960RightsKept(pos, from, to) : castlingRightsKept[from] & castlingRightsKept[to];
}

static_assert(kCastlingRules[White][kKingSide].rookTo == 5 && kCastlingRules[Black][kQueenSide].rookTo == 59,
              "rook jumps");
static_assert(chess960Rule(White, kKingSide, 4, 7).empty == kCastlingRules[White][kKingSide].empty &&
                  chess960Rule(Black, kQueenSide, 60, 56).empty == kCastlingRules[Black][kQueenSide].empty &&
                  chess960Rule(Black, kQueenSide, 60, 56).safe == kCastlingRules[Black][kQueenSide].safe,
              "standard castling is a Chess960 castling");
static_assert(castlingRookFrom(packMove(King, 60, 58)) == 56 && castlingRookTo(packMove(King, 4, 6)) == 5,
              "standard rook squares");

#endif
