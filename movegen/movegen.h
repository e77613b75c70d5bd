// Pseudo-legal move generators with their ordering scores.
#ifndef TORVO_MOVEGEN_MOVEGEN_H
#define TORVO_MOVEGEN_MOVEGEN_H

#include "core/types.h"

extern const int captureOrderValue[8];

// Both write the side to move's moves from moveStack[plyStart[p]] on, set
// plyStart[p + 1] to the end and return the count. Scores use the killers of
// the search's current ply.
int generateMoves(int p);
int generateCaptures(int p);  // captures and promotions only

#endif
