// The periodic check of the search: the clock, then whatever the front end
// wants to look at (waiting input) through its hook.
#include "core/platform.h"
#include "search/search.h"
#include "search/state.h"

namespace {
InputHook inputHook = nullptr;
}  // namespace

void setInputHook(InputHook hook) { inputHook = hook; }

void requestStop() {
    if (search.firstIterationDone)
        search.stopSearch = 1;
    else
        search.stopRequested = 1;
}

void abortSearch() {
    search.stopSearch = 1;
    search.aborted = 1;
}

bool searchAborted() { return search.aborted != 0; }

Move searchBestSoFar() { return search.pv[0][0]; }

void startClock(std::int64_t budgetMs) {
    searchLimits.timeBudgetMs = budgetMs;
    searchLimits.kind = SearchKind::Move;
    budgetStartMs = clockMs();
}

int searchElapsedCs() { return int((clockMs() - searchStartMs) / 10); }

bool timeUp() {
    if (search.stopSearch) return true;
    // Every search has a move it searched: the budget and a stop only end it
    // once its first iteration is complete. Without a time limit only input,
    // a mate or the depth ends it.
    if (clockMs() - budgetStartMs >= searchLimits.timeBudgetMs) requestStop();
    if (inputHook) inputHook();
    return search.stopSearch != 0;
}
