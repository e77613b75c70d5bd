// The periodic check of the search: the clock, then whatever the front end
// wants to look at (waiting input) through its hook; and the requests the
// front end makes of the running search from there.
#include "core/platform.h"
#include "search/search.h"
#include "search/state.h"

namespace {
InputHook inputHook = nullptr;
SearchWorker* running = nullptr;
}  // namespace

void setInputHook(InputHook hook) { inputHook = hook; }

void setRunningSearch(SearchWorker* w) { running = w; }

void requestStop() {
    if (!running) return;
    if (running->s.firstIterationDone)
        running->s.stopSearch = 1;
    else
        running->s.stopRequested = 1;
}

void abortSearch() {
    if (!running) return;
    running->s.stopSearch = 1;
    running->s.aborted = 1;
}

void startClock(std::int64_t budgetMs) {
    if (!running) return;
    running->limits.timeBudgetMs = budgetMs;
    running->limits.kind = SearchKind::Move;
    running->budgetStartMs = clockMs();
}

// While a further line is searched, the first line's move is the best so far.
Move searchBestSoFar() {
    if (!running) return 0;
    return running->excludedCount ? running->s.bestMove : running->s.pv[0][0];
}

bool timeUp(SearchWorker& w) {
    if (w.s.stopSearch) return true;
    if (w.helper) {
        // A helper looks at nothing but the main search's stop.
        w.publishedNodes.store(w.s.nodes, std::memory_order_relaxed);
        if (w.stop->load(std::memory_order_relaxed)) w.s.stopSearch = 1;
        return w.s.stopSearch != 0;
    }
    // Every search has a move it searched: the budget and a stop only end it
    // once its first iteration is complete. Without a time limit only input,
    // a mate or the depth ends it.
    if (clockMs() - w.budgetStartMs >= w.limits.timeBudgetMs) requestStop();
    if (inputHook) inputHook();
    return w.s.stopSearch != 0;
}
