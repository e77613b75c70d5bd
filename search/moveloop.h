// Pieces shared by the two searches' move loops.
#ifndef TORVO_SEARCH_MOVELOOP_H
#define TORVO_SEARCH_MOVELOOP_H

#include "core/types.h"

// Swaps the highest-scored entry of [k, end) into k; a later entry wins only
// with a strictly higher score, and with all scores negative k stays.
void selectBest(int k, int end);
// Row ply of the principal-variation table becomes m followed by row ply + 1.
void updatePv(int ply, Move m);

#endif
