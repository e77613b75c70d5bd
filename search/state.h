// The search's state record, zeroed as a whole at the start of every search:
// the current ply, the node count, the principal-variation table, the killer
// and history tables of the move ordering, the stop flag and the results
// (best move, depth reached, branching factor) that stay readable afterwards.
#ifndef TORVO_SEARCH_STATE_H
#define TORVO_SEARCH_STATE_H

#include <cstdint>

#include "core/types.h"
#include "search/limits.h"

struct SearchState {
    int ply;
    std::uint64_t nodes;  // 64 bits: long analyses pass 2^32 nodes
    int depthReached;
    int selDepth;  // the deepest ply any node of the search reached
    std::uint64_t nodesPrev;
    std::uint64_t nodesPrev2;
    float branchingFactor;
    float branchingSum;
    Move pv[kMaxPly][kMaxPly];
    int pvLength[kMaxPly];
    int historyScore[64][64];
    Move killers[kMaxPly][2];
    std::uint8_t stopSearch;     // the search unwinds now
    std::uint8_t aborted;        // ... and its result is not wanted
    std::uint8_t stopRequested;  // the search ends as soon as its first iteration is complete
    std::uint8_t firstIterationDone;
    std::uint8_t followPv;
    Move bestMove;
    Move rootCutoffMove;
    std::uint64_t hashCutoffs;
    int hashAge;
    std::uint64_t nodeLimit;  // the search ends when it has counted this many nodes; 0: none
};

extern SearchState search;
extern SearchLimits searchLimits;  // the limits of the running (or last) search
extern std::int64_t searchStartMs;  // clockMs at the start of the search; survives the zeroing
extern std::int64_t budgetStartMs;  // clockMs from which the time budget counts (the start, or a ponder hit)
extern int searchTime;              // length of the last search in cs, at least 1

// Centiseconds since the search started.
int searchElapsedCs();

// Row ply of the principal-variation table becomes m followed by row ply + 1.
inline void updatePv(int ply, Move m) {
    Move* row = search.pv[ply];
    const Move* child = search.pv[ply + 1];
    row[ply] = m;
    for (int i = ply + 1; i < search.pvLength[ply + 1]; ++i) row[i] = child[i];
    search.pvLength[ply] = search.pvLength[ply + 1];
}

#endif
