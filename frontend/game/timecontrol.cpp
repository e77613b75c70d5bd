#include "frontend/game/timecontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/timeunits.h"
#include "core/types.h"
#include "frontend/engine/options.h"
#include "frontend/game/clockplan.h"
#include "search/strategy.h"

TimeControl timeControl;

namespace {
constexpr std::int64_t kDefaultBudgetMs = 5 * kMsPerSecond;
constexpr int kMaxDepth = kMaxPly;

// Holds v at lowest..highest.
std::int64_t clampTo(std::int64_t v, std::int64_t lowest, std::int64_t highest) {
    return v < lowest ? lowest : v > highest ? highest : v;
}

// A whole decimal number, with at most a "+" before it, held at
// kMaxClockSeconds however many digits it has; false when text does not start
// with one. end is left after the digits.
bool readCount(const char* text, std::int64_t& value, const char*& end) {
    if (*text == '+') ++text;
    if (*text < '0' || *text > '9') return false;
    std::int64_t v = 0;
    for (end = text; *end >= '0' && *end <= '9'; ++end)
        if (v <= kMaxClockSeconds) v = v * 10 + (*end - '0');
    value = clampTo(v, 0, kMaxClockSeconds);
    return true;
}

// "5" or "0:05": a base time in minutes or minutes:seconds, as milliseconds,
// held at kMaxClockMs.
bool parseBaseTime(const char* text, std::int64_t& ms) {
    std::int64_t minutes = 0, secs = 0;
    const char* end = text;
    if (!readCount(text, minutes, end)) return false;
    if (*end == ':' && !readCount(end + 1, secs, end)) return false;
    if (*end != 0) return false;
    ms = clampTo(minutes * 60 + secs, 0, kMaxClockSeconds) * kMsPerSecond;
    return true;
}

// "2" or "0.05": an increment in seconds, as milliseconds rounded to the
// nearest centisecond (xboard's unit), held at a day.
bool parseIncrement(const char* text, std::int64_t& ms) {
    constexpr double kDaySeconds = 86400;
    constexpr double kCsPerSecond = double(kMsPerSecond / kMsPerCs);
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    if (end == text || *end != 0 || !std::isfinite(seconds) || !(seconds >= 0)) return false;
    if (seconds > kDaySeconds) seconds = kDaySeconds;
    ms = msFromCs(std::int64_t(seconds * kCsPerSecond + 0.5));
    return true;
}

// A move's share of a clock that must last the whole game: half the increment
// plus a thirtieth of the clock, or a fortieth of it without an increment.
std::int64_t clockShare(std::int64_t clockMs, std::int64_t incrementMs) {
    return incrementMs > 0 ? planBudget(clockMs, 30, incrementMs, clockMs, engineOptions.moveOverheadMs)
                           : planBudget(clockMs, 40, 0, clockMs, engineOptions.moveOverheadMs);
}
}  // namespace

std::int64_t clockCap(std::int64_t clockMs, std::int64_t reserveMs) {
    clockMs = clampTo(clockMs, 0, kMaxClockMs);
    reserveMs = clampTo(reserveMs, 0, kMaxClockMs);
    return clockMs > reserveMs ? (clockMs - reserveMs) * 3 / 4 : 0;
}

std::int64_t planBudget(std::int64_t timeMs, std::int64_t parts, std::int64_t incrementMs, std::int64_t clockMs,
                        std::int64_t reserveMs) {
    // Worked in centiseconds, as the rule is defined.
    constexpr std::int64_t kMaxClockCs = csFromMs(kMaxClockMs);
    const std::int64_t timeCs = csFromMs(clampTo(timeMs, 0, kMaxClockMs));
    const std::int64_t incrementCs = csFromMs(clampTo(incrementMs, 0, kMaxClockMs));
    const std::int64_t clockCs = csFromMs(clampTo(clockMs, 0, kMaxClockMs));
    parts = clampTo(parts, 1, kMaxClockCs);
    const std::int64_t capCs = csFromMs(clockCap(msFromCs(clockCs), reserveMs));
    return msFromCs(clampTo(timeCs / parts + incrementCs / 2, 0, capCs));
}

void resetTimeControl() {
    timeControl.budgetMs = kDefaultBudgetMs;
    timeControl.maxDepth = kMaxDepth;
    timeControl.kind = TimeControlKind::FixedBudget;
}

void newGameBudget() {
    timeControl.maxDepth = kMaxDepth;
    timeControl.budgetMs = kOneHourMs;
}

void setSecondsPerMove(int seconds) {
    if (seconds < 1) return;
    timeControl.budgetMs = std::min(std::int64_t(seconds) * kMsPerSecond, kMaxMoveTimeMs);
    timeControl.maxDepth = kMaxDepth;
    timeControl.kind = TimeControlKind::FixedBudget;
}

void setFixedDepth(int depth) {
    if (depth < 1) return;
    timeControl.maxDepth = depth > kMaxDepth ? kMaxDepth : depth;
    timeControl.budgetMs = kOneHourMs;
    timeControl.kind = TimeControlKind::FixedBudget;
}

bool applyLevel(const char* moves, const char* base, const char* increment) {
    std::int64_t m = 0;
    const char* end = moves;
    std::int64_t baseMs = 0, incrementMs = 0;
    if (!readCount(moves, m, end) || *end != 0 || !parseBaseTime(base, baseMs) ||
        !parseIncrement(increment, incrementMs))
        return false;
    timeControl.levelMoves = int(clampTo(m, 0, kMaxLevelMoves));
    timeControl.levelBaseMs = baseMs;
    timeControl.levelIncrementMs = incrementMs;
    timeControl.kind = m != 0 ? TimeControlKind::MovesPerPeriod : TimeControlKind::WholeGame;
    timeControl.maxDepth = kMaxDepth;
    timeControl.clockMs = baseMs;
    return true;
}

std::int64_t budgetFromClock(std::int64_t clockMs) {
    const TimeControl& t = timeControl;
    switch (t.kind) {
        case TimeControlKind::MovesPerPeriod:
            // Every move of the period gets the same share of the base time.
            return planBudget(t.levelBaseMs, std::int64_t(t.levelMoves) + 1, 0, clockMs, engineOptions.moveOverheadMs);
        case TimeControlKind::WholeGame: return clockShare(clockMs, t.levelIncrementMs);
        case TimeControlKind::FixedBudget: break;
    }
    return t.budgetMs;
}

void applyClock(std::int64_t clockMs) {
    timeControl.budgetMs = budgetFromClock(clockMs);
    timeControl.clockMs = clampTo(clockMs, 0, kMaxClockMs);
}

void limitByLevel(SearchLimits& limits, int moveNumber, std::int64_t overheadMs) {
    const TimeControl& t = timeControl;
    if (t.kind == TimeControlKind::FixedBudget || !strategyFor(limits.method).aimsAtOptimum) return;
    std::int64_t movesToGo = 0;
    if (t.kind == TimeControlKind::MovesPerPeriod && t.levelMoves > 0)
        movesToGo = t.levelMoves - (std::int64_t(moveNumber > 0 ? moveNumber - 1 : 0) % t.levelMoves);
    limitByClock(limits, t.clockMs, t.levelIncrementMs, movesToGo, overheadMs);
}

std::int64_t budgetForClock(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                            std::int64_t overheadMs) {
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
    return std::min(budget, kMaxMoveTimeMs);
}

std::int64_t searchTimeMs(std::int64_t budgetMs) { return budgetMs - kBudgetMarginMs; }

void limitByClock(SearchLimits& limits, std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                  std::int64_t overheadMs) {
    if (strategyFor(limits.method).aimsAtOptimum) {
        const ClockPlan plan = planClock(clockMs, incrementMs, movesToGo, overheadMs);
        limits.timeBudgetMs = plan.maximumMs;
        limits.optimumMs = plan.optimumMs;
    } else {
        limits.timeBudgetMs = budgetForClock(clockMs, incrementMs, movesToGo, overheadMs);
        limits.optimumMs = kNoTimeLimit;
    }
}
