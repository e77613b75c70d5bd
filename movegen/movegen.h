// Pseudo-legal move generators: every move of the side to move that may still
// leave its own king attacked (make move rejects those). Moves come in a fixed
// order: knights, bishops, rooks, queens, king, castling, pawn steps, double
// steps, pawn captures towards the h-file, then towards the a-file; within a
// group by the moving piece's square, then by target square.
#ifndef TORVO_MOVEGEN_MOVEGEN_H
#define TORVO_MOVEGEN_MOVEGEN_H

#include "core/position.h"
#include "movegen/movelist.h"

// Both write the moves of pos's side to move from out on and return their
// count (at most kMaxMovesPerPly). Scores are not touched.
int generateMoves(const Position& pos, MoveEntry* out);
int generateCaptures(const Position& pos, MoveEntry* out);  // captures and promotions only
int generateQuiets(const Position& pos, MoveEntry* out);    // every other move: with captures, the whole list
// The moves of generateQuiets, in its order, whose piece (of code p) lands on a
// square of onto[p]: a castling counts as the king's move to its target.
int generateQuietsOnto(const Position& pos, const Bitboard (&onto)[7], MoveEntry* out);

// The same into level p of a move stack: from plyStart[p] on, and plyStart[p + 1] set.
inline int generateMovesAt(const Position& pos, MoveStack& stack, int p) {
    const int n = generateMoves(pos, stack.moves + stack.plyStart[p]);
    stack.plyStart[p + 1] = stack.plyStart[p] + n;
    return n;
}
inline int generateCapturesAt(const Position& pos, MoveStack& stack, int p) {
    const int n = generateCaptures(pos, stack.moves + stack.plyStart[p]);
    stack.plyStart[p + 1] = stack.plyStart[p] + n;
    return n;
}

#endif
