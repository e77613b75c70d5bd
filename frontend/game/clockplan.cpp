#include "frontend/game/clockplan.h"

#include <algorithm>

namespace {
std::int64_t clampTo(std::int64_t v, std::int64_t lowest, std::int64_t highest) {
    return std::min(std::max(v, lowest), highest);
}

std::int64_t perMille(std::int64_t value, std::int64_t share) {
    return value / 1000 * share + value % 1000 * share / 1000;
}
}  // namespace

ClockPlan planClock(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo, std::int64_t overheadMs) {
    clockMs = clampTo(clockMs, 0, kMaxClockMs);
    incrementMs = clampTo(incrementMs, 0, kMaxClockMs);
    overheadMs = clampTo(overheadMs, 0, kMaxClockMs);
    movesToGo = clampTo(movesToGo, 0, kMaxLevelMoves);
    // What the clock holds once the overhead is kept back: nothing is planned beyond it.
    const std::int64_t usable = clockMs - std::min(clockMs, overheadMs);
    const std::int64_t horizon = movesToGo > 0 ? std::min(movesToGo, kPlanHorizonMoves) : kPlanHorizonMoves;
    // The last move before a new period may take most of what is left; every
    // other move leaves enough for the moves after it.
    const std::int64_t cap = perMille(usable, movesToGo == 1 ? kMaximumClockShare : kMaximumClockShareManyMoves);
    const std::int64_t optimum = usable / horizon + perMille(incrementMs, kIncrementSharePerMille);
    ClockPlan plan;
    plan.maximumMs = std::max<std::int64_t>(std::min(optimum * kMaximumPerOptimum, cap), 1);
    plan.optimumMs = std::max<std::int64_t>(std::min(optimum, plan.maximumMs), 1);
    return plan;
}
