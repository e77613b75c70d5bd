#include "frontend/xboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "core/fen.h"
#include "core/position.h"
#include "frontend/input.h"
#include "frontend/movetext.h"
#include "frontend/playmove.h"
#include "frontend/settings.h"
#include "movegen/makemove.h"
#include "search/state.h"
#include "search/tt.h"

namespace {
constexpr int kOneHourCs = 360000;

void errorReply(const char* word) { std::printf("Error (unknown command or illegal move): %s\n", word); }

// "5" or "0:05": a base time in minutes or minutes:seconds, as seconds.
bool parseBaseTime(const char* text, int& seconds) {
    char* end = nullptr;
    long minutes = std::strtol(text, &end, 10);
    if (end == text) return false;
    long secs = 0;
    if (*end == ':') {
        const char* s = end + 1;
        secs = std::strtol(s, &end, 10);
        if (end == s) return false;
    }
    if (*end != 0 || minutes < 0 || secs < 0) return false;
    seconds = int(minutes * 60 + secs);
    return true;
}

// "2" or "0.05": an increment in seconds, as centiseconds.
bool parseIncrement(const char* text, int& cs) {
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (end == text || *end != 0 || seconds < 0 || seconds > 86400) return false;
    cs = int(seconds * 100 + 0.5);
    return true;
}

void level() {
    char moves[kWordSize], base[kWordSize], increment[kWordSize];
    if (readWord(moves) && readWord(base) && readWord(increment)) applyLevel(moves, base, increment);
}

void bothToInput() { settings.userPlays[White] = settings.userPlays[Black] = 1; }
}  // namespace

bool applyLevel(const char* moves, const char* base, const char* increment) {
    char* end = nullptr;
    long m = std::strtol(moves, &end, 10);
    int seconds = 0, incrementCs = 0;
    if (end == moves || *end != 0 || m < 0 || !parseBaseTime(base, seconds) ||
        !parseIncrement(increment, incrementCs))
        return false;
    settings.levelMoves = int(m);
    settings.levelSeconds = seconds;
    settings.levelIncrementCs = incrementCs;
    settings.timeControl = m != 0 ? 1 : 2;
    settings.maxDepth = 64;
    return true;
}

int budgetFromClock(int clockCsLeft) {
    switch (settings.timeControl) {
        case 1: return settings.levelSeconds * 100 / (settings.levelMoves + 1);
        case 2:
            // Half the increment plus a thirtieth of the clock, or a fortieth without increment.
            return settings.levelIncrementCs != 0 ? settings.levelIncrementCs / 2 + clockCsLeft / 30
                                                  : clockCsLeft / 40;
        default: return settings.timeBudget;
    }
}

bool handleXboardCommand(const char* word) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    char arg[kWordSize];
    int n = 0;

    if (is("accepted")) {
        readWord(arg);
        return false;
    }
    if (is("black")) return false;
    if (is("bk")) {
        settings.outputMode = 0;
        std::fputs(" ", stdout);
        probeBook();
        std::fputs("\n", stdout);
        settings.outputMode = 1;
        return false;
    }
    if (is("easy")) {
        settings.ponderOn = 0;
        return false;
    }
    if (is("force")) {
        settings.ponderAllowed = 0;
        bothToInput();
        return false;
    }
    if (is("go") && !settings.gameOver) {
        settings.userPlays[pos.side] = 0;
        settings.userPlays[pos.side ^ 1] = 1;
        return false;
    }
    if (is("hard")) {
        settings.ponderOn = 1;
        settings.ponderMove = 0;
        return false;
    }
    if (is("hint")) {
        showHint();
        return false;
    }
    if (is("level")) {
        level();
        return false;
    }
    if (is("new")) {
        settings.userPlays[White] = 1;
        settings.userPlays[Black] = 0;
        loadBuiltinPosition(0);
        settings.maxDepth = 64;
        settings.gameOver = 0;
        settings.timeBudget = kOneHourCs;
        settings.bookMisses = 0;
        settings.ponderAllowed = 0;
        return false;
    }
    if (is("otim")) {
        readInteger(n);
        return false;
    }
    if (is("post")) {
        settings.outputMode = 1;
        return false;
    }
    if (is("protover")) {
        if (!readInteger(n)) n = 0;
        if (n == 2)
            std::fputs("feature time=1 colors=0 analyze=1 variants=\"normal\" san=0 setboard=1 "
                       "myname=\"Torvo Chess v1.2.1 ZQ\" reuse=0 done=1 \n",
                       stdout);
        else
            std::printf("Error (unsupported protocol version %d): protover\n", n);
        return false;
    }
    if (is("random")) return false;
    if (is("rejected")) {
        readWord(arg);
        return false;
    }
    if (is("remove") && pos.movesMade >= 2) {
        if (!settings.gameOver) {
            takeBack();
            takeBack();
            settings.ponderAllowed = 0;
            allocateHashTable();
        }
        return false;
    }
    if (is("result")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        settings.ponderAllowed = 0;
        bothToInput();
        settings.gameOver = 1;
        return false;
    }
    if (is("sd")) {
        if (readInteger(n) && n >= 1) {
            settings.maxDepth = n > 64 ? 64 : n;
            settings.timeBudget = kOneHourCs;
            settings.timeControl = 0;
        }
        return false;
    }
    if (is("setboard")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        if (importFen(text)) {
            settings.gameOver = 0;
            bothToInput();
            settings.ponderAllowed = 0;
        } else {
            settings.gameOver = 1;
            std::fputs("tellusererror Illegal position.\n", stdout);
        }
        return false;
    }
    if (is("analyze")) {
        search.stopSearch = 0;
        settings.analyzing = 1;
        settings.userPlays[pos.side] = 0;
        settings.userPlays[pos.side ^ 1] = 1;
        return false;
    }
    if (is("exit")) {
        // Leaving analysis leaves both colours to input, so no engine move follows.
        settings.analyzing = 0;
        bothToInput();
        return false;
    }
    if (is(".")) return false;
    if (is("st")) {
        if (readInteger(n) && n >= 1) {
            settings.timeBudget = n <= 3600 ? n * 100 : kOneHourCs;
            settings.maxDepth = 64;
            settings.timeControl = 0;
        }
        return false;
    }
    if (is("time")) {
        if (readInteger(n)) settings.timeBudget = budgetFromClock(n);
        return false;
    }
    if (is("undo")) {
        if (!settings.gameOver) {
            takeBack();
            settings.ponderAllowed = 0;
        }
        return false;
    }
    if (is("white") || is("xboard")) return false;

    if (playUserMove(word)) return true;
    errorReply(word);
    return false;
}
