// The per-ply move lists of an explorer (a search, perft): one stack of moves
// with their ordering scores, where the moves of list level p occupy the
// entries from plyStart[p] up to plyStart[p + 1]. A level's list stays valid
// while deeper levels reuse the space after it.
#ifndef TORVO_MOVEGEN_MOVELIST_H
#define TORVO_MOVEGEN_MOVELIST_H

#include "core/types.h"

struct MoveEntry {
    Move move;
    int score;  // filled by the search's ordering step; generators leave it alone
};

struct MoveStack {
    MoveEntry moves[kMoveStackSize];
    int plyStart[kMaxPly + 1];  // plyStart[0] is 0
};

#endif
