// Pseudo-legal move generators: every move of the side to move that may still
// leave its own king attacked (make move rejects those). Moves come in a fixed
// order: knights, bishops, rooks, queens, king, castling, pawn steps, double
// steps, pawn captures towards the h-file, then towards the a-file; within a
// group by the moving piece's square, then by target square.
#ifndef TORVO_MOVEGEN_MOVEGEN_H
#define TORVO_MOVEGEN_MOVEGEN_H

#include "movegen/movelist.h"

// Both write the moves from moveStack[plyStart[p]] on, set plyStart[p + 1]
// to the end and return the count. Scores are not touched.
int generateMoves(int p);
int generateCaptures(int p);  // captures and promotions only

#endif
