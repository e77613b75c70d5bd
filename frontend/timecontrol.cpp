#include "frontend/timecontrol.h"

#include <cstdlib>

#include "core/types.h"

TimeControl timeControl;

namespace {
constexpr int kDefaultBudgetCs = 500;
constexpr int kMaxDepth = kMaxPly;

// "5" or "0:05": a base time in minutes or minutes:seconds, as seconds.
bool parseBaseTime(const char* text, int& seconds) {
    char* end = nullptr;
    const long minutes = std::strtol(text, &end, 10);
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
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != 0 || seconds < 0 || seconds > 86400) return false;
    cs = int(seconds * 100 + 0.5);
    return true;
}
}  // namespace

void resetTimeControl() {
    timeControl.timeBudget = kDefaultBudgetCs;
    timeControl.maxDepth = kMaxDepth;
    timeControl.kind = TimeControlKind::FixedBudget;
}

void newGameBudget() {
    timeControl.maxDepth = kMaxDepth;
    timeControl.timeBudget = kOneHourCs;
}

void setSecondsPerMove(int seconds) {
    if (seconds < 1) return;
    timeControl.timeBudget = seconds <= 3600 ? seconds * 100 : kOneHourCs;
    timeControl.maxDepth = kMaxDepth;
    timeControl.kind = TimeControlKind::FixedBudget;
}

void setFixedDepth(int depth) {
    if (depth < 1) return;
    timeControl.maxDepth = depth > kMaxDepth ? kMaxDepth : depth;
    timeControl.timeBudget = kOneHourCs;
    timeControl.kind = TimeControlKind::FixedBudget;
}

bool applyLevel(const char* moves, const char* base, const char* increment) {
    char* end = nullptr;
    const long m = std::strtol(moves, &end, 10);
    int seconds = 0, incrementCs = 0;
    if (end == moves || *end != 0 || m < 0 || !parseBaseTime(base, seconds) ||
        !parseIncrement(increment, incrementCs))
        return false;
    timeControl.levelMoves = int(m);
    timeControl.levelSeconds = seconds;
    timeControl.levelIncrementCs = incrementCs;
    timeControl.kind = m != 0 ? TimeControlKind::MovesPerPeriod : TimeControlKind::WholeGame;
    timeControl.maxDepth = kMaxDepth;
    return true;
}

int budgetFromClock(int clockCs) {
    switch (timeControl.kind) {
        case TimeControlKind::MovesPerPeriod:
            return timeControl.levelSeconds * 100 / (timeControl.levelMoves + 1);
        case TimeControlKind::WholeGame:
            // Half the increment plus a thirtieth of the clock, or a fortieth without increment.
            return timeControl.levelIncrementCs != 0 ? timeControl.levelIncrementCs / 2 + clockCs / 30
                                                     : clockCs / 40;
        case TimeControlKind::FixedBudget: break;
    }
    return timeControl.timeBudget;
}

void applyClock(int clockCs) { timeControl.timeBudget = budgetFromClock(clockCs); }

int budgetForClock(std::int64_t clockCs, std::int64_t incrementCs, std::int64_t movesToGo,
                   std::int64_t overheadCs) {
    if (clockCs < 0) clockCs = 0;
    if (incrementCs < 0) incrementCs = 0;
    if (overheadCs < 0) overheadCs = 0;
    std::int64_t budget = movesToGo > 0    ? clockCs / (movesToGo + 1)
                          : incrementCs > 0 ? incrementCs / 2 + clockCs / 30
                                            : clockCs / 40;
    budget -= overheadCs;
    const std::int64_t available = clockCs - overheadCs;
    if (budget > available) budget = available;
    if (budget > kOneHourCs) budget = kOneHourCs;
    return budget < 1 ? 1 : int(budget);
}
