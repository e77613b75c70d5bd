#include "frontend/listen.h"

#include <cstdio>
#include <cstring>

#include "core/movetext.h"
#include "core/platform.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "search/search.h"
#include "search/state.h"

namespace {
// A word read during an analysis that ended the search; the main loop hands
// it to the protocol handler as if it had read it itself. Empty when none.
char pendingWord[kWordSize];
bool pendingEndOfInput = false;

// One word typed during an analysis. "hint", "bk" and "." leave the search
// running; "exit" ends the analysis; any other word ends the search and is
// kept for the protocol handler, so that a move made on the GUI's board is
// made on ours too.
void handleAnalysisInput() {
    char word[kWordSize];
    if (!readWord(word)) {
        pendingEndOfInput = true;
        requestStop();
        return;
    }
    if (std::strcmp(word, "hint") == 0) {
        std::fputs("Hint: ", stdout);
        printMove(search.pv[0][0]);
        std::fputs("\n", stdout);
        return;
    }
    if (std::strcmp(word, "bk") == 0 || std::strcmp(word, ".") == 0) return;
    requestStop();
    if (std::strcmp(word, "exit") == 0) {
        game.analyzing = false;
        bothToInput();
        return;
    }
    if (std::strcmp(word, "new") == 0 || std::strcmp(word, "setboard") == 0) game.analyzing = false;
    std::strcpy(pendingWord, word);
}
}  // namespace

void listenDuringSearch() {
    if (game.pondering) {
        if (inputWaiting()) requestStop();
    } else if (game.analyzing && inputWaiting()) {
        handleAnalysisInput();
    }
}

bool wordPending() { return pendingWord[0] || pendingEndOfInput; }

void resetListening() {
    pendingWord[0] = 0;
    pendingEndOfInput = false;
}

bool nextWord(char* word) {
    if (pendingWord[0]) {
        std::strcpy(word, pendingWord);
        pendingWord[0] = 0;
        return true;
    }
    if (pendingEndOfInput) return false;
    return readWord(word);
}
