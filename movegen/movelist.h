// The per-ply move lists: one global stack of moves with their ordering
// scores, where the moves of list level p occupy the entries from plyStart[p]
// up to plyStart[p + 1]. A generator called for level p writes from
// plyStart[p] on and sets plyStart[p + 1], so a level's list stays valid while
// deeper levels reuse the space after it.
#ifndef TORVO_MOVEGEN_MOVELIST_H
#define TORVO_MOVEGEN_MOVELIST_H

#include "core/types.h"

struct MoveEntry {
    Move move;
    int score;  // filled by the search's ordering step; generators leave it alone
};

extern MoveEntry moveStack[kMoveStackSize];
extern int plyStart[kMaxPly + 1];

#endif
