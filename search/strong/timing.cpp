// The strong search's frame around its root: its state made ready for every
// search, its aspiration windows, and its soft time limit.
#include <algorithm>
#include <cstring>

#include "search/state.h"
#include "search/strong/state.h"
#include "search/strong/strong.h"

namespace {
constexpr int kStrongWindow = 20;       // half-width of the first window
constexpr int kStrongWindowDepth = 4;   // from this depth on
constexpr int kStrongWindowOpen = 800;  // a window wider than this opens fully on its failing side
// Beyond every score: a root mated at once (-kMateScore) still lies inside the open window.
constexpr int kOpen = kMateScore + 1;
// How the time aimed at scales with the iterations the best move has stayed
// the same, in per mille.
constexpr int kStabilityScale[5] = {1400, 1100, 900, 800, 700};
}  // namespace

void StrongStateDeleter::operator()(StrongState* state) const { delete state; }

void beginStrongSearch(SearchWorker& wk) {
    if (!wk.strong) wk.strong.reset(new StrongState);
    std::memset(wk.strong.get(), 0, sizeof(StrongState));
}

AspirationWindow strongWindowAround(int score, int depth) {
    if (depth < kStrongWindowDepth || score > kMateBound || score < -kMateBound) return {-kOpen, kOpen, false, false};
    return {std::max(score - kStrongWindow, -kOpen), std::min(score + kStrongWindow, kOpen), false, false};
}

void strongWidenAfterFailLow(AspirationWindow& w) {
    const int width = w.beta - w.alpha;
    w.beta = (w.alpha + w.beta) / 2;
    w.alpha = width > kStrongWindowOpen ? -kOpen : std::max(w.alpha - width, -kOpen);
    w.failedLow = true;
}

void strongWidenAfterFailHigh(AspirationWindow& w) {
    const int width = w.beta - w.alpha;
    w.alpha = (w.alpha + w.beta) / 2;
    w.beta = width > kStrongWindowOpen ? kOpen : std::min(w.beta + width, kOpen);
    w.failedHigh = true;
}

bool strongSoftLimitReached(SearchWorker& wk, std::int64_t nowMs) {
    StrongState& st = *wk.strong;
    const Move best = wk.s.bestMove;
    st.stableIterations = best == st.lastBest ? st.stableIterations + 1 : 0;
    st.lastBest = best;
    const SearchLimits& limits = wk.limits;
    if (limits.kind != SearchKind::Move || limits.timeBudgetMs == kNoTimeLimit || limits.optimumMs == kNoTimeLimit)
        return false;
    const std::int64_t elapsed = nowMs - wk.budgetStartMs;
    // The best move's share of the iteration's nodes, in per mille.
    const std::int64_t share =
        st.iterationNodes ? std::int64_t(std::min<std::uint64_t>(1000, st.bestMoveNodes * 1000 / st.iterationNodes))
                          : 500;
    const std::int64_t stability = kStabilityScale[std::min(st.stableIterations, 4)];
    // 1.6 - share: from 1.6 when the best move took no nodes down to 0.6 when it took all.
    const std::int64_t soft = limits.optimumMs * stability / 1000 * (1600 - share) / 1000;
    return elapsed >= std::min(soft, limits.timeBudgetMs);
}
