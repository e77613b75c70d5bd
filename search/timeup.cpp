// The periodic check of the search: the clock, and input that arrives while
// the engine ponders or analyses.
#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "frontend/input.h"
#include "frontend/movetext.h"
#include "frontend/settings.h"
#include "search/search.h"
#include "search/state.h"

char pendingWord[256];
bool pendingEndOfInput = false;

namespace {
// One word typed during an analysis. "hint", "bk" and "." leave the search
// running; "exit" ends the analysis; any other word ends the search and is
// kept for the protocol handler, so that a move made on the GUI's board is
// made on ours too.
void handleAnalysisInput() {
    char word[kWordSize];
    if (!readWord(word)) {
        pendingEndOfInput = true;
        search.stopSearch = 1;
        return;
    }
    if (std::strcmp(word, "hint") == 0) {
        std::fputs("Hint: ", stdout);
        printMove(search.pv[0][0]);
        std::fputs("\n", stdout);
        return;
    }
    if (std::strcmp(word, "bk") == 0 || std::strcmp(word, ".") == 0) return;
    search.stopSearch = 1;
    if (std::strcmp(word, "exit") == 0) {
        settings.analyzing = 0;
        settings.userPlays[White] = settings.userPlays[Black] = 1;
        return;
    }
    if (std::strcmp(word, "new") == 0 || std::strcmp(word, "setboard") == 0)
        settings.analyzing = 0;
    std::strcpy(pendingWord, word);
}
}  // namespace

bool timeUp() {
    if (search.stopSearch) return true;
    // An analysis has no time limit: only input, a mate or the depth ends it.
    // The search stops one centisecond before its budget is used up, so a
    // budget of 0 or 1 stops it at the first check.
    if (!settings.analyzing && clockCs() - searchStart >= settings.timeBudget - 1) {
        search.stopSearch = 1;
        return true;
    }
    if (settings.pondering) {
        if (inputWaiting()) search.stopSearch = 1;
    } else if (settings.analyzing && inputWaiting()) {
        handleAnalysisInput();
    }
    return search.stopSearch != 0;
}
