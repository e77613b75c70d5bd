#include "frontend/game/timecontrol.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/types.h"
#include "frontend/engine/options.h"
#include "frontend/game/clockplan.h"

TimeControl timeControl;

namespace {
constexpr int kDefaultBudgetCs = 500;
constexpr int kMaxDepth = kMaxPly;

// Holds v at lowest..highest.
std::int64_t clampTo(std::int64_t v, std::int64_t lowest, std::int64_t highest) {
    return v < lowest ? lowest : v > highest ? highest : v;
}

// A whole decimal number, with at most a "+" before it, held at kMaxClockCs
// however many digits it has; false when text does not start with one. end
// is left after the digits.
bool readCount(const char* text, std::int64_t& value, const char*& end) {
    if (*text == '+') ++text;
    if (*text < '0' || *text > '9') return false;
    std::int64_t v = 0;
    for (end = text; *end >= '0' && *end <= '9'; ++end)
        if (v <= kMaxClockCs) v = v * 10 + (*end - '0');
    value = clampTo(v, 0, kMaxClockCs);
    return true;
}

// "5" or "0:05": a base time in minutes or minutes:seconds, as seconds, held
// at kMaxClockCs / 100.
bool parseBaseTime(const char* text, int& seconds) {
    std::int64_t minutes = 0, secs = 0;
    const char* end = text;
    if (!readCount(text, minutes, end)) return false;
    if (*end == ':' && !readCount(end + 1, secs, end)) return false;
    if (*end != 0) return false;
    seconds = int(clampTo(minutes * 60 + secs, 0, kMaxClockCs / 100));
    return true;
}

// "2" or "0.05": an increment in seconds, as centiseconds, held at a day.
bool parseIncrement(const char* text, int& cs) {
    constexpr double kDaySeconds = 86400;
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(seconds) || !(seconds >= 0)) return false;
    if (seconds > kDaySeconds) seconds = kDaySeconds;
    cs = int(seconds * 100 + 0.5);
    return true;
}

// A move's share of a clock that must last the whole game: half the increment
// plus a thirtieth of the clock, or a fortieth of it without an increment.
int clockShare(std::int64_t clockCs, std::int64_t incrementCs) {
    return incrementCs > 0 ? planBudget(clockCs, 30, incrementCs, clockCs, engineOptions.moveOverheadMs)
                           : planBudget(clockCs, 40, 0, clockCs, engineOptions.moveOverheadMs);
}
}  // namespace

std::int64_t clockCap(std::int64_t clockMs, std::int64_t reserveMs) {
    clockMs = clampTo(clockMs, 0, kMaxClockCs * 10);
    reserveMs = clampTo(reserveMs, 0, kMaxClockCs * 10);
    return clockMs > reserveMs ? (clockMs - reserveMs) * 3 / 4 : 0;
}

int planBudget(std::int64_t timeCs, std::int64_t parts, std::int64_t incrementCs, std::int64_t clockCs,
               std::int64_t reserveMs) {
    timeCs = clampTo(timeCs, 0, kMaxClockCs);
    parts = clampTo(parts, 1, kMaxClockCs);
    incrementCs = clampTo(incrementCs, 0, kMaxClockCs);
    clockCs = clampTo(clockCs, 0, kMaxClockCs);
    return int(clampTo(timeCs / parts + incrementCs / 2, 0, clockCap(clockCs * 10, reserveMs) / 10));
}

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
    std::int64_t m = 0;
    const char* end = moves;
    int seconds = 0, incrementCs = 0;
    if (!readCount(moves, m, end) || *end != 0 || !parseBaseTime(base, seconds) ||
        !parseIncrement(increment, incrementCs))
        return false;
    timeControl.levelMoves = int(clampTo(m, 0, kMaxLevelMoves));
    timeControl.levelSeconds = seconds;
    timeControl.levelIncrementCs = incrementCs;
    timeControl.kind = m != 0 ? TimeControlKind::MovesPerPeriod : TimeControlKind::WholeGame;
    timeControl.maxDepth = kMaxDepth;
    timeControl.clockCs = int(clampTo(std::int64_t(seconds) * 100, 0, kMaxClockCs));
    return true;
}

int budgetFromClock(int clockCs) {
    const TimeControl& t = timeControl;
    switch (t.kind) {
        case TimeControlKind::MovesPerPeriod:
            // Every move of the period gets the same share of the base time.
            return planBudget(std::int64_t(t.levelSeconds) * 100, std::int64_t(t.levelMoves) + 1, 0, clockCs,
                              engineOptions.moveOverheadMs);
        case TimeControlKind::WholeGame: return clockShare(clockCs, t.levelIncrementCs);
        case TimeControlKind::FixedBudget: break;
    }
    return t.timeBudget;
}

void applyClock(int clockCs) {
    timeControl.timeBudget = budgetFromClock(clockCs);
    timeControl.clockCs = int(clampTo(clockCs, 0, kMaxClockCs));
}

void limitByLevel(SearchLimits& limits, int moveNumber, std::int64_t overheadMs) {
    const TimeControl& t = timeControl;
    if (t.kind == TimeControlKind::FixedBudget || limits.method != SearchMethod::Strong) return;
    std::int64_t movesToGo = 0;
    if (t.kind == TimeControlKind::MovesPerPeriod && t.levelMoves > 0)
        movesToGo = t.levelMoves - (std::int64_t(moveNumber > 0 ? moveNumber - 1 : 0) % t.levelMoves);
    limitByClock(limits, std::int64_t(t.clockCs) * 10, std::int64_t(t.levelIncrementCs) * 10, movesToGo, overheadMs);
}

std::int64_t budgetForClock(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                            std::int64_t overheadMs) {
    const std::int64_t kMaxClockMs = kMaxClockCs * 10;
    clockMs = clampTo(clockMs, 0, kMaxClockMs);
    incrementMs = clampTo(incrementMs, 0, kMaxClockMs);
    overheadMs = clampTo(overheadMs, 0, kMaxClockMs);
    movesToGo = clampTo(movesToGo, 0, kMaxLevelMoves);
    // The overhead is kept back once, from the clock: a move's share is planned
    // on what remains.
    const std::int64_t usable = clockMs > overheadMs ? clockMs - overheadMs : 0;
    std::int64_t budget = movesToGo > 0     ? usable / (movesToGo + 1)
                          : incrementMs > 0 ? incrementMs / 2 + usable / 30
                                            : usable / 40;
    budget = clampTo(budget, 0, clockCap(clockMs, overheadMs));
    return budget > kOneHourCs * 10 ? kOneHourCs * 10 : budget;
}

std::int64_t budgetMs(int budgetCs) { return std::int64_t(budgetCs) * 10 - 10; }

void limitByClock(SearchLimits& limits, std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                  std::int64_t overheadMs) {
    if (limits.method == SearchMethod::Strong) {
        const ClockPlan plan = planClock(clockMs, incrementMs, movesToGo, overheadMs);
        limits.timeBudgetMs = plan.maximumMs;
        limits.optimumMs = plan.optimumMs;
    } else {
        limits.timeBudgetMs = budgetForClock(clockMs, incrementMs, movesToGo, overheadMs);
        limits.optimumMs = kNoTimeLimit;
    }
}
