// What the fuzz targets share (besides the unit tests' fixtures, whose
// initEngineTables builds the engine's tables once): a check that
// stops the run with a message when a rule of the engine is broken, and the
// rules every position in play must keep.
#ifndef TORVO_TESTS_FUZZ_FUZZ_CHECKS_H
#define TORVO_TESTS_FUZZ_FUZZ_CHECKS_H

#include <cstdio>
#include <cstdlib>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/position.h"
#include "tests/fixtures.h"

#define FUZZ_REQUIRE(condition)                                                          \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

// The rules of a position in play: one king per side where kingSquare says,
// no pawn on the first or last rank, the side not to move out of check, the
// derived fields agreeing with the pieces, and rights and counters in range.
inline void requireSoundPosition(const Position& p) {
    constexpr Bitboard kBackRanks = 0xFFULL | (0xFFULL << 56);
    const Bitboard occ = p.pieces[0][White] | p.pieces[0][Black];
    FUZZ_REQUIRE(!(p.pieces[0][White] & p.pieces[0][Black]));
    for (int c = White; c <= Black; ++c) {
        Bitboard all = 0;
        int material = 0;
        for (int piece = Pawn; piece <= King; ++piece) {
            FUZZ_REQUIRE(!(all & p.pieces[piece][c]));
            all |= p.pieces[piece][c];
            if (piece != King) material += popCount(p.pieces[piece][c]) * pieceValue[piece];
        }
        FUZZ_REQUIRE(all == p.pieces[0][c]);
        FUZZ_REQUIRE(material == p.material[c]);
        FUZZ_REQUIRE(popCount(p.pieces[King][c]) == 1);
        FUZZ_REQUIRE(p.pieces[King][c] == squareBit[p.kingSquare[c]]);
    }
    FUZZ_REQUIRE(!((p.pieces[Pawn][White] | p.pieces[Pawn][Black]) & kBackRanks));
    FUZZ_REQUIRE(!squareAttacked(p, p.kingSquare[p.side ^ 1], p.side, occ));
    FUZZ_REQUIRE(bool(p.inCheck) == squareAttacked(p, p.kingSquare[p.side], p.side ^ 1, occ));
    FUZZ_REQUIRE(p.side == White || p.side == Black);
    FUZZ_REQUIRE(p.key == computeKey(p));
    // Rights only where king and rook are at home: in Chess960 the king anywhere on its back
    // rank and the right's rook on its square of that rank, on the right's side of the king.
    const int homes[4][3] = {{White, 4, 7}, {White, 4, 0}, {Black, 60, 63}, {Black, 60, 56}};
    for (int i = 0; i < 4; ++i)
        if (p.castling & (1 << i)) {
            const int side = homes[i][0];
            if (p.chess960) {
                const int king = p.kingSquare[side], rook = p.castlingRook[i];
                const bool kingSide = (i & 1) == 0;
                FUZZ_REQUIRE(king / 8 == homes[i][1] / 8 && rook / 8 == king / 8);
                FUZZ_REQUIRE(p.pieces[Rook][side] & squareBit[rook]);
                FUZZ_REQUIRE(kingSide ? rook > king : rook < king);
            } else {
                FUZZ_REQUIRE(p.pieces[King][side] & squareBit[homes[i][1]]);
                FUZZ_REQUIRE(p.pieces[Rook][side] & squareBit[homes[i][2]]);
            }
        }
    FUZZ_REQUIRE(p.castling >= 0 && p.castling <= 15);
    if (p.epSquare != NoSquare) {
        const int pushed = p.epSquare + (p.side == White ? -8 : 8);
        FUZZ_REQUIRE(p.pieces[Pawn][p.side ^ 1] & squareBit[pushed]);
        FUZZ_REQUIRE(!(occ & squareBit[p.epSquare]));
    }
    FUZZ_REQUIRE(p.fifty >= 0 && p.fifty <= kMaxHalfMoveClock + kHistoryCapacity);
    FUZZ_REQUIRE(p.moveNumber >= 1 && p.moveNumber <= kMaxMoveNumber + kHistoryCapacity);
    FUZZ_REQUIRE(p.movesMade >= 0 && p.movesMade < kHistoryCapacity);
}

#endif
