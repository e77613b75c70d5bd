// The search a think runs, chosen once when it starts from the limits' method:
// the classic search (search/alphabeta.cpp, quiesce.cpp, the classic
// evaluation) or the strong one (search/strong/, the linear evaluation or the
// network). Each root search calls its own node search, quiescence and
// evaluation; iterative deepening (think.cpp) and the expected reply
// (reply.cpp) go through the strategy and never ask which search runs.
#ifndef TORVO_SEARCH_STRATEGY_H
#define TORVO_SEARCH_STRATEGY_H

#include <cstdint>

#include "search/limits.h"
#include "search/search.h"

struct Position;
struct SearchWorker;

struct SearchStrategy {
    // Readies the worker's own state of this search for a new search.
    void (*begin)(SearchWorker& wk);
    // One root search of the depth inside [alpha, beta]; the root's line goes
    // to the worker's principal-variation table.
    int (*root)(SearchWorker& wk, int alpha, int beta, int depth);
    // The aspiration window of a depth around the score of the depth before,
    // and its widening after a failure on either side.
    AspirationWindow (*windowAround)(int score, int depth);
    void (*widenAfterFailLow)(AspirationWindow& window);
    void (*widenAfterFailHigh)(AspirationWindow& window);
    // After a complete iteration of the main worker: whether the search ends
    // now rather than start the next depth (beside the limits both share).
    bool (*endsAfterIteration)(SearchWorker& wk, std::int64_t nowMs);
    // The search's own static evaluation of pos, for the side to move.
    int (*evaluate)(SearchWorker& wk, const Position& pos);
    // A root search that was stopped returns a score that says nothing of
    // the window, so the window is not widened after it.
    bool stoppedScoreIsEmpty;
    // Under a clock the search aims at an optimum time inside its budget
    // (SearchLimits::optimumMs) and ends early by endsAfterIteration; without
    // it, the budget is one share of the clock, used in full.
    bool aimsAtOptimum;
    // A stopped depth's kept fail high is shown as the console's and xboard's
    // fail-high line (the classic search keeps to its own lines).
    bool showsKeptFailHigh;
};

const SearchStrategy& strategyFor(SearchMethod method);

#endif
