// The periodic check of the search: the clock, then whatever the front end
// wants to look at (waiting input) through its hook.
#include "core/platform.h"
#include "search/search.h"
#include "search/state.h"

namespace {
InputHook inputHook = nullptr;
}  // namespace

void setInputHook(InputHook hook) { inputHook = hook; }

void requestStop() { search.stopSearch = 1; }

void startClock(int budgetCs) {
    searchLimits.timeBudget = budgetCs;
    searchLimits.kind = SearchKind::Move;
    budgetStart = clockCs();
}

bool timeUp() {
    if (search.stopSearch) return true;
    // The search stops one centisecond before its budget is used up, so a
    // budget of 0 or 1 stops it at the first check. Without a time limit only
    // input, a mate or the depth ends it.
    if (searchLimits.timeBudget != kNoTimeLimit &&
        clockCs() - budgetStart >= searchLimits.timeBudget - 1) {
        search.stopSearch = 1;
        return true;
    }
    if (inputHook) inputHook();
    return search.stopSearch != 0;
}
