// Iterative deepening with aspiration windows, the thinking output and the
// statistics block.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/movetext.h"
#include "frontend/settings.h"
#include "search/search.h"
#include "search/state.h"
#include "search/thinkoutput.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;       // half-width of the aspiration window
constexpr int kWidenFar = 80;     // the failing side moves this far
constexpr int kMaxBookMisses = 4;
}  // namespace

int think() {
    SearchState& s = search;
    if (settings.bookAvailable && settings.bookMisses < kMaxBookMisses && !settings.pondering &&
        !settings.analyzing) {
        Move m = probeBook();
        if (m) {
            s.bestMove = m;
            return 0;
        }
        ++settings.bookMisses;
    }

    searchStart = clockCs();
    std::memset(&s, 0, sizeof s);
    s.hashAge = pos.movesMade & 7;

    if (settings.outputMode == 0) printThinkingHeader();

    int alpha = -kMateScore, beta = kMateScore, result = 0;
    for (int depth = 1; depth <= settings.maxDepth; ++depth) {
        s.rootCutoffMove = 0;
        bool failedLow = false, failedHigh = false;
        int score = 0;
        bool again;
        do {
            s.followPv = 1;
            score = alphaBeta(alpha, beta, depth, true);
            again = false;
            if (!s.stopSearch) result = score;
            if (score <= alpha) {
                beta -= kWindow;
                alpha = failedLow ? -kMateScore : alpha - kWidenFar;
                failedLow = true;
                again = true;
            }
            if (score >= beta) {
                if (depth >= 6 && s.rootCutoffMove != s.bestMove && score >= -400 && score <= 400)
                    printFailHigh(depth, score, failedHigh);
                alpha += kWindow;
                beta = failedHigh ? kMateScore : beta + kWidenFar;
                failedHigh = true;
                again = true;
            }
        } while (again && !s.stopSearch);
        alpha = score - kWindow;
        beta = score + kWindow;

        if (s.stopSearch && (s.pvLength[0] == 0 || settings.pondering)) {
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
    }

    searchTime = clockCs() - searchStart;
    if (searchTime <= 0) searchTime = 1;
    if (s.branchingSum != 0) s.branchingSum /= float(s.depthReached - 2);
    if (settings.outputMode == 0 && settings.verbose) printStatistics();
    return result;
}
