#include "frontend/listen.h"

#include <cstdio>
#include <cstring>

#include "core/movetext.h"
#include "core/platform.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/mode.h"
#include "frontend/timecontrol.h"
#include "frontend/uci.h"
#include "search/search.h"
#include "search/state.h"

namespace {
// A word read during an analysis that ended the search; the main loop hands
// it to the protocol handler as if it had read it itself. Empty when none.
char pendingWord[kWordSize];
bool pendingEndOfInput = false;
// "quit" came during a search: the program ends as soon as the search has.
bool quitting = false;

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

// One word typed while the engine thinks on its own move: "?" makes it move
// at once, "quit" ends the program, "." is ignored and "time" and "otim" are
// recorded; any other word waits, with everything after it, until the search
// has ended.
void handleMoveSearchInput() {
    char word[kWordSize];
    if (!readWord(word)) {
        pendingEndOfInput = true;
        return;
    }
    int value = 0;
    if (std::strcmp(word, "?") == 0) {
        requestStop();
    } else if (std::strcmp(word, "quit") == 0) {
        quitting = true;
        requestStop();
    } else if (std::strcmp(word, "time") == 0) {
        if (readInteger(value)) applyClock(value);
    } else if (std::strcmp(word, "otim") == 0) {
        readInteger(value);
    } else if (std::strcmp(word, ".") != 0) {
        std::strcpy(pendingWord, word);
    }
}

void listenXboard() {
    if (wordPending()) return;  // nothing is read past a word that waits for the search's end
    if (game.pondering) {
        if (inputWaiting()) requestStop();
    } else if (game.analyzing) {
        if (inputWaiting()) handleAnalysisInput();
    } else {
        while (!wordPending() && !quitting && inputWaiting()) handleMoveSearchInput();
    }
}
}  // namespace

void listenDuringSearch() {
    switch (inputMode) {
        case InputMode::Xboard: listenXboard(); break;
        case InputMode::Uci: listenUci(); break;
        case InputMode::Console: break;  // a person at the console waits for the answer
    }
}

bool wordPending() { return pendingWord[0] || pendingEndOfInput; }

bool quitRequested() { return quitting; }

void resetListening() {
    pendingWord[0] = 0;
    pendingEndOfInput = false;
    quitting = false;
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
