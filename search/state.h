// The search's state record: zeroed as a whole at the start of every search.
// The move generators read the killers and history scores kept here.
#ifndef TORVO_SEARCH_STATE_H
#define TORVO_SEARCH_STATE_H

#include <cstdint>

#include "core/types.h"

struct SearchState {
    int ply;
    std::uint64_t nodes;  // 64 bits: long analyses pass 2^32 nodes
    int depthReached;
    std::uint64_t nodesPrev;
    std::uint64_t nodesPrev2;
    float branchingFactor;
    float branchingSum;
    Move pv[kMaxPly][kMaxPly];
    int pvLength[kMaxPly];
    int historyScore[64][64];
    Move killers[kMaxPly][2];
    std::uint8_t stopSearch;
    std::uint8_t followPv;
    Move bestMove;
    Move rootCutoffMove;
    std::uint64_t hashCutoffs;
    int hashAge;
};

extern SearchState search;
extern int searchStart;  // clockCs at the start of the search; survives the zeroing
extern int searchTime;   // length of the last search in cs, at least 1

#endif
