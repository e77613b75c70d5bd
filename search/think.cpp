// Iterative deepening: think, the search entry, runs root searches of growing
// depth inside aspiration windows until the limits, a mate or a stop end it.
#include <cmath>
#include <cstring>

#include "core/platform.h"
#include "core/position.h"
#include "search/search.h"
#include "search/state.h"
#include "search/thinkoutput.h"

SearchState search;
SearchLimits searchLimits;
std::int64_t searchStartMs;
std::int64_t budgetStartMs;
int searchTime = 1;

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow
}  // namespace

AspirationWindow windowAround(int score) { return {score - kWindow, score + kWindow, false, false}; }

void widenAfterFailLow(AspirationWindow& w) {
    w.beta -= kWindow;
    w.alpha = w.failedLow ? -kMateScore : w.alpha - kWidenFar;
    w.failedLow = true;
}

void widenAfterFailHigh(AspirationWindow& w) {
    w.alpha += kWindow;
    w.beta = w.failedHigh ? kMateScore : w.beta + kWidenFar;
    w.failedHigh = true;
}

int think(const SearchLimits& limits) {
    SearchState& s = search;
    searchLimits = limits;
    const SearchLimits& l = searchLimits;  // the front end may start the clock while we search
    searchStartMs = clockMs();
    budgetStartMs = searchStartMs;
    std::memset(&s, 0, sizeof s);
    s.nodeLimit = l.nodeLimit;
    s.hashAge = pos.movesMade & 7;

    if (l.output == ThinkingOutput::Console) printThinkingHeader();

    AspirationWindow w{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1; depth <= l.maxDepth; ++depth) {
        s.rootCutoffMove = 0;
        w.failedLow = w.failedHigh = false;
        int score = 0;
        bool again;
        do {
            s.followPv = 1;
            score = alphaBeta(w.alpha, w.beta, depth, true);
            again = false;
            if (!s.stopSearch) result = score;
            if (score <= w.alpha) {
                widenAfterFailLow(w);
                again = true;
            }
            if (score >= w.beta) {
                // A new move that fails high in a balanced position is worth showing.
                if (depth >= 6 && s.rootCutoffMove != s.bestMove && score >= -400 && score <= 400)
                    printFailHigh(depth, score, w.failedHigh);
                widenAfterFailHigh(w);
                again = true;
            }
        } while (again && !s.stopSearch);
        w = windowAround(score);

        if (s.stopSearch && (s.pvLength[0] == 0 || l.kind == SearchKind::Ponder)) {
            if (s.rootCutoffMove) s.bestMove = s.rootCutoffMove;
            break;
        }
        s.bestMove = s.pv[0][0];
        if (!s.stopSearch) {
            s.depthReached = depth;
            if (s.nodesPrev2 != 0) {
                s.branchingFactor = std::sqrt(float(s.nodes) / float(s.nodesPrev2));
                s.branchingSum += s.branchingFactor;
            } else {
                s.branchingFactor = 0;
            }
        } else {
            s.branchingFactor = 0;
        }
        s.nodesPrev2 = s.nodesPrev;
        s.nodesPrev = s.nodes;
        printIteration(depth, score);
        if (s.stopSearch || score > kMateBound || score < -kMateBound) break;
        // A stop that came during the first iteration takes effect now.
        s.firstIterationDone = 1;
        if (s.stopRequested) break;
    }

    searchTime = searchElapsedCs();
    if (searchTime <= 0) searchTime = 1;
    if (s.branchingSum != 0) s.branchingSum /= float(s.depthReached - 2);
    if (l.output == ThinkingOutput::Console && l.statistics) printStatistics();
    return result;
}
