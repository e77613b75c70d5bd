#include "frontend/protocol/listen.h"

#include <cstring>

#include "core/platform.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/game/game.h"
#include "frontend/protocol/input.h"
#include "frontend/protocol/mode.h"
#include "search/search.h"

namespace {
bool searching = false;
SearchActivity activity = SearchActivity::Thinking;
SearchResult lastResult{};
SearchListener listener = nullptr;

bool ended = false;  // the listener ended the search: nothing more is read during it

void endSearch() {
    engineSearch().cancel();
    ended = true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One line that arrived during a search: its commands, word by word, until
// one that waits or ends the search; that one and the rest of the line are
// kept for the main loop.
void handleLine(const CommandTable& table, const char* line) {
    const char* p = line;
    for (;;) {
        while (isBlank(*p)) ++p;
        if (!*p) return;
        const char* end = p;
        while (*end && !isBlank(*end)) ++end;
        char word[kWordSize];
        const std::size_t length = std::size_t(end - p) < kWordSize - 1 ? std::size_t(end - p) : kWordSize - 1;
        std::memcpy(word, p, length);
        word[length] = 0;

        const Command* command = findCommand(table, word);
        switch (duringSearch(command, activity)) {
            case During::Now: {
                CommandArgs args;
                beginLineInput(end);
                if (readArgs(command->args, args) && (!command->guard || command->guard())) command->run(args);
                p = lineInputLeft();
                endLineInput();
                continue;
            }
            case During::Ignore: p = end; continue;
            case During::MoveNow:
                engineSearch().requestStop();
                p = end;
                continue;
            case During::Quit:
                requestQuit();
                endSearch();
                return;
            case During::Abort: endSearch(); [[fallthrough]];
            case During::Wait: deferLine(p); return;
        }
    }
}

}  // namespace

void listenByTable(const CommandTable& table) {
    static char line[kLineSize];
    // Only whole lines: a line whose end has not come yet waits, and the
    // search goes on meanwhile.
    while (!ended && lineWaiting()) {
        if (!readNewLine(line)) {
            requestQuit();
            endSearch();
            return;
        }
        handleLine(table, line);
    }
}

void listenForEndOfInput() {
    if (inputEnded()) {
        requestQuit();
        endSearch();
    }
}

void setSearchListener(SearchListener l) { listener = l; }

const SearchResult& runSearch(const SearchLimits& limits, SearchActivity kind) {
    searching = true;
    activity = kind;
    ended = false;
    lastResult = engineSearch().think(gameBoard(), limits);
    searching = false;
    return lastResult;
}

bool analysisRunning() { return searching && activity == SearchActivity::Analysing; }

Move analysisBestMove() { return engineSearch().bestSoFar(); }

void listenDuringSearch() {
    if (listener) listener();
}
