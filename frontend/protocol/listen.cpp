#include "frontend/protocol/listen.h"

#include <cstring>

#include "core/platform.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/game/searches.h"
#include "frontend/protocol/input.h"
#include "frontend/protocol/protocol.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One line that arrived during a search: its commands, word by word, until
// one that waits or ends the search; that one and the rest of the line are
// kept for the main loop.
void handleLine(const CommandTable& table, WaitingLines& waiting, const char* line) {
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
        switch (duringSearch(command, searchActivity())) {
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
                endSearchByInput();
                return;
            case During::Abort: endSearchByInput(); [[fallthrough]];
            case During::Wait: waiting.add(p); return;
        }
    }
}

}  // namespace

void listenByTable(const CommandTable& table, WaitingLines& waiting) {
    static char line[kLineSize];
    // Only whole lines: a line whose end has not come yet waits, and the
    // search goes on meanwhile.
    while (!searchEndedByInput() && lineWaiting()) {
        if (!readNewLine(line)) {
            requestQuit();
            endSearchByInput();
            return;
        }
        handleLine(table, waiting, line);
    }
}

void listenForEndOfInput() {
    if (inputEnded()) {
        requestQuit();
        endSearchByInput();
    }
}
