// Direct checks by the side to move: the squares each of its pieces would
// check the enemy king from, whether a move checks directly (discovered checks
// are not looked for), and the moves a node keeps once late-move or futility
// pruning has begun at it: captures, promotions and quiet moves that check
// directly.
#ifndef TORVO_SEARCH_STRONG_CHECKS_H
#define TORVO_SEARCH_STRONG_CHECKS_H

#include "core/geometry.h"
#include "core/position.h"
#include "movegen/movelist.h"

struct CheckSquares {
    Bitboard of[7];  // by piece code
};

CheckSquares checkSquaresOf(const Position& pos);

// Whether m, a generated move of the position of cs, attacks the enemy king
// from its target square: whether it lands on a check square of the piece it
// leaves there. A slider cannot check through the square it left: it would
// have to stand on a line with the king beyond it, and would then check the
// king already, which no legal position with this side to move has.
inline bool givesDirectCheck(const CheckSquares& cs, Move m) {
    const int piece = movePromotion(m) ? movePromotion(m) : movePiece(m);
    return (cs.of[piece] & squareBit[moveTo(m)]) != 0;
}

// Keeps, in their order, the moves of the list [from, end) that are captures,
// promotions or quiet moves that check directly; returns the new end.
int keepForcingMoves(const CheckSquares& cs, MoveStack& stack, int from, int end);

// The quiet moves of pos that check directly, in the order generateQuiets
// gives them: what keepForcingMoves keeps of that list, without the rest
// generated. Writes them from out on and returns their count.
int generateCheckingQuiets(const Position& pos, const CheckSquares& cs, MoveEntry* out);

#endif
