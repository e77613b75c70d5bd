#include "search/strategy.h"

#include "eval/eval.h"
#include "search/state.h"
#include "search/strong/neteval.h"
#include "search/strong/state.h"
#include "search/strong/strong.h"

namespace {
void beginClassic(SearchWorker&) {}

int classicRoot(SearchWorker& wk, int alpha, int beta, int depth) { return alphaBeta(wk, alpha, beta, depth, true); }

// The classic window has one width at every depth.
AspirationWindow classicWindowAround(int score, int) { return windowAround(score); }

// The classic search uses its budget or its depth in full.
bool classicEndsAfterIteration(SearchWorker&, std::int64_t) { return false; }

int classicEvaluation(SearchWorker& wk, const Position& pos) { return evaluate(pos, wk.eval, false); }

int strongStaticEvaluation(SearchWorker& wk, const Position& pos) {
    return wk.limits.network ? networkEvaluationOf(*wk.limits.network, pos) : evaluateStrong(pos, wk.strong->eval);
}

constexpr SearchStrategy classicStrategy() {
    SearchStrategy c{};
    c.begin = beginClassic;
    c.root = classicRoot;
    c.windowAround = classicWindowAround;
    c.widenAfterFailLow = widenAfterFailLow;
    c.widenAfterFailHigh = widenAfterFailHigh;
    c.endsAfterIteration = classicEndsAfterIteration;
    c.evaluate = classicEvaluation;
    c.stoppedScoreIsEmpty = false;  // a stopped classic search returns one of its bounds
    c.aimsAtOptimum = false;
    c.showsKeptFailHigh = false;
    return c;
}

constexpr SearchStrategy strongStrategy() {
    SearchStrategy c{};
    c.begin = beginStrongSearch;
    c.root = strongRoot;
    c.windowAround = strongWindowAround;
    c.widenAfterFailLow = strongWidenAfterFailLow;
    c.widenAfterFailHigh = strongWidenAfterFailHigh;
    c.endsAfterIteration = strongSoftLimitReached;
    c.evaluate = strongStaticEvaluation;
    c.stoppedScoreIsEmpty = true;  // a stopped strong search returns 0
    c.aimsAtOptimum = true;
    c.showsKeptFailHigh = true;
    return c;
}

constexpr SearchStrategy kClassic = classicStrategy();
constexpr SearchStrategy kStrong = strongStrategy();
}  // namespace

const SearchStrategy& strategyFor(SearchMethod method) { return method == SearchMethod::Strong ? kStrong : kClassic; }
