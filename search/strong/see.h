// Static exchange evaluation: what a capture (or a quiet move) wins or loses
// when both sides go on taking on its target square, each with its cheapest
// attacker, and either may stop when going on loses.
#ifndef TORVO_SEARCH_STRONG_SEE_H
#define TORVO_SEARCH_STRONG_SEE_H

#include "core/position.h"

// The material balance of m for the side to move in pos, in centipawns.
int staticExchange(const Position& pos, Move m);

// Whether staticExchange(pos, m) >= threshold; stops as soon as the answer is
// sure, often before the attackers are looked for.
bool exchangeAtLeast(const Position& pos, Move m, int threshold);

// Whether m, a capture that is no promotion and not made by the king, takes a
// piece worth at least the one that takes: whatever follows, the taker loses
// no more than it won, and staticExchange(pos, m) >= 0 without being worked out.
constexpr bool exchangeHoldsAtOnce(Move m) {
    return !movePromotion(m) && movePiece(m) != King && pieceValue[moveCaptured(m)] >= pieceValue[movePiece(m)];
}

// Whether staticExchange(pos, m) >= 0 (at once when exchangeHoldsAtOnce(m)).
bool exchangeHolds(const Position& pos, Move m);

// The squares that side's pieces attack where they stand.
Bitboard attackedSquares(const Position& pos, int side);

// Whether a quiet move m lands where no enemy piece can take it, not even one
// that its own departure uncovers (then staticExchange(pos, m) is 0), given
// enemyAttacks = attackedSquares(pos, the side not to move). False only means "perhaps".
bool quietMoveUntouchable(const Position& pos, Move m, Bitboard enemyAttacks);

#endif
