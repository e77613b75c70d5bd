// The strong search's use of a clock: from what the clock holds, the
// increment and the moves to the next time control, the time a move aims at
// (the optimum, which the search stretches or shortens as its best move is
// unsettled or settled) and the most it may take (the maximum, its hard
// limit). The overhead a GUI and the pipes cost is taken once from the clock,
// not from each move's share, so that a short clock still gets a real search.
#ifndef TORVO_FRONTEND_GAME_CLOCKPLAN_H
#define TORVO_FRONTEND_GAME_CLOCKPLAN_H

#include <cstdint>

#include "core/timeunits.h"
#include "search/limits.h"

// Every time read from input (clock, base time, increment) is held at 0 to
// 100 days, and a level's moves per period at 0 to 10000, so that no budget
// arithmetic can overflow and all builds agree.
constexpr std::int64_t kMaxClockSeconds = 100LL * 24 * 3600;
constexpr std::int64_t kMaxClockMs = kMaxClockSeconds * kMsPerSecond;
constexpr std::int64_t kMaxLevelMoves = 10000;

struct ClockPlan {
    std::int64_t optimumMs;
    std::int64_t maximumMs;
};

// The moves a clock is planned to last when no time control comes sooner.
constexpr std::int64_t kPlanHorizonMoves = 40;
// The share of the increment a move may spend on top of its share of the
// clock, in per mille.
constexpr std::int64_t kIncrementSharePerMille = 750;
// The maximum is this many optima ...
constexpr std::int64_t kMaximumPerOptimum = 5;
// ... and never more than this share of what the clock holds after the
// overhead, in per mille (a whole period to play: a smaller share).
constexpr std::int64_t kMaximumClockShare = 500;
constexpr std::int64_t kMaximumClockShareManyMoves = 400;

// The plan for a clock of clockMs with incrementMs a move, movesToGo moves to
// the next time control (0: the clock is the rest of the game) and overheadMs
// kept back. Every argument is held at its range first; both times are
// at least 1 ms, the optimum is never above the maximum, and the maximum never
// above what the clock holds after the overhead (on a clock that holds no more
// than the overhead, 1 ms: the first iteration still runs).
ClockPlan planClock(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo, std::int64_t overheadMs);

#endif
