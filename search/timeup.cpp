// The periodic check of the search: the clock, then whatever the front end
// wants to look at (waiting input) through its hook; and the requests the
// front end makes of the running search from there.
#include "core/platform.h"
#include "search/search.h"
#include "search/state.h"

void Search::requestStop() {
    if (!running_) return;
    if (running_->s.firstIterationDone)
        running_->s.stopSearch = 1;
    else
        running_->s.stopRequested = 1;
}

void Search::cancel() {
    if (!running_) return;
    running_->s.stopSearch = 1;
    running_->s.aborted = 1;
}

void Search::startClock(std::int64_t budgetMs, std::int64_t optimumMs) {
    if (!running_) return;
    running_->limits.timeBudgetMs = budgetMs;
    running_->limits.optimumMs = optimumMs;
    running_->limits.kind = SearchKind::Move;
    running_->budgetStartMs = clockMs();
}

// While a further line is searched, the first line's move is the best so far.
Move Search::bestSoFar() const {
    if (!running_) return 0;
    return running_->excludedCount ? running_->s.bestMove : running_->s.pv[0][0];
}

bool timeUp(SearchWorker& wk) {
    if (wk.s.stopSearch) return true;
    if (wk.helper) {
        // A helper looks at nothing but the main search's stop.
        wk.publishedNodes.store(wk.s.nodes, std::memory_order_relaxed);
        if (wk.stop->load(std::memory_order_relaxed)) wk.s.stopSearch = 1;
        return wk.s.stopSearch != 0;
    }
    // Every search has a move it searched: the budget and a stop only end it
    // once its first iteration is complete. Without a time limit only input,
    // a mate or the depth ends it.
    if (clockMs() - wk.budgetStartMs >= wk.limits.timeBudgetMs) wk.search->requestStop();
    wk.search->checkInput();
    return wk.s.stopSearch != 0;
}
