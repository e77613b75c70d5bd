// The search's working state, private to search/: one SearchWorker holds all
// a search needs of its own (its board, a copy of the root with the records
// that repetitions need, its move lists, its evaluation state, and the search
// record: ply, node count, principal-variation table, killers and history,
// stop flags, results). The transposition table is shared. The search record
// is zeroed as a whole at the start of every search.
#ifndef TORVO_SEARCH_STATE_H
#define TORVO_SEARCH_STATE_H

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/position.h"
#include "eval/eval.h"
#include "movegen/movelist.h"
#include "search/limits.h"
#include "search/ordering.h"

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
    MoveOrder order;
    std::uint8_t stopSearch;     // the search unwinds now
    std::uint8_t aborted;        // ... and its result is not wanted
    std::uint8_t stopRequested;  // the search ends as soon as its first iteration is complete
    std::uint8_t firstIterationDone;
    std::uint8_t followPv;
    Move bestMove;
    Move rootCutoffMove;
    std::uint64_t hashCutoffs;
    int hashAge;
};

// One line of several: a root move's principal variation and its score.
struct Line {
    Move pv[kMaxPly];
    int length;
    int score;
};

class Search;
class TranspositionTable;
struct SearchStrategy;

// The strong search's own per-worker state (search/strong/state.h), made the
// first time a worker searches with it.
struct StrongState;
struct StrongStateDeleter {
    void operator()(StrongState* state) const;
};

struct SearchWorker {
    Search* search;          // the search this worker belongs to
    TranspositionTable* tt;  // its table
    Board board;
    MoveStack stack;
    EvalState eval;
    SearchState s;
    SearchLimits limits;
    const SearchStrategy* strategy;  // the search the limits chose (strategy.h)
    std::int64_t startMs;            // clockMs at the start of the search
    std::int64_t budgetStartMs;
    std::int64_t currentMoveToldMs;  // when the root move searched was last told (0: never)  // clockMs from which the
                                     // time budget counts (the start, or a ponder hit)
    // Root moves the current line of several leaves out (the lines before it).
    Move excluded[kMaxMultiPv];
    int excludedCount;
    // The lines of the last depth, best first, when the search weighs several.
    Line lines[kMaxMultiPv];
    // The best line of the last depth searched to its end (with two moves or more).
    Line lastComplete;
    // The line of the root move that failed high in the current depth (length
    // 0: none did), its score a lower bound.
    Line failHighLine;
    // A helper thread searches the same root beside the main one; it stops when
    // `stop` is set and publishes its node count at every periodic check.
    bool helper;
    int index;
    const std::atomic<bool>* stop;
    std::atomic<std::uint64_t> publishedNodes;
    Position records[kHistoryCapacity];
    std::unique_ptr<StrongState, StrongStateDeleter> strong;
};

// Row ply of the principal-variation table becomes m followed by row ply + 1.
inline void updatePv(SearchState& s, int ply, Move m) {
    Move* row = s.pv[ply];
    const Move* child = s.pv[ply + 1];
    row[ply] = m;
    for (int i = ply + 1; i < s.pvLength[ply + 1]; ++i) row[i] = child[i];
    s.pvLength[ply] = s.pvLength[ply + 1];
}

// The searches below the root and their periodic check (about every 1024
// nodes: the clock, then the input hook); true when the search must end.
int alphaBeta(SearchWorker& w, int alpha, int beta, int depth, bool allowNull);
int quiesce(SearchWorker& w, int alpha, int beta);
bool timeUp(SearchWorker& w);

// Whether the root searches this move: one the limits allow (all moves when
// they name none) and not one the lines before this one have taken (both
// searches ask it).
inline bool rootMoveAllowed(const SearchWorker& wk, Move m) {
    for (int i = 0; i < wk.excludedCount; ++i)
        if (wk.excluded[i] == m) return false;
    const SearchLimits& limits = wk.limits;
    if (limits.rootMoveCount == 0) return true;
    for (int i = 0; i < limits.rootMoveCount; ++i)
        if (limits.rootMoves[i] == m) return true;
    return false;
}

// Shared by alpha-beta and quiescence, in both searches: the periodic check, once every 1024
// nodes (true when the search must end) ...
inline bool periodicCheckStops(SearchWorker& wk) { return (wk.s.nodes & 1023) == 0 && timeUp(wk); }
// ... and the node limit of a "go nodes" search (true, and the search stops,
// once it is reached).
inline bool nodeLimitReached(SearchWorker& wk) {
    if (!wk.limits.nodeLimit || wk.s.nodes < wk.limits.nodeLimit) return false;
    wk.s.stopSearch = 1;
    return true;
}

#endif
