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
#include "movegen/makemove.h"
#include "search/search.h"
#include "search/state.h"
#include "search/thinkoutput.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow
constexpr int kMaxBookMisses = 4;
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

int think() {
    SearchState& s = search;
    if (settings.bookAvailable && settings.bookMisses < kMaxBookMisses && !settings.pondering &&
        !settings.analyzing) {
        // A book names moves by their squares only; a record that does not
        // fit the position (a damaged book, a key collision) is not played.
        Move m = probeBook();
        if (m && makeMove(m)) {
            takeBack();
            s.bestMove = m;
            return 0;
        }
        ++settings.bookMisses;
    }

    searchStart = clockCs();
    std::memset(&s, 0, sizeof s);
    s.hashAge = pos.movesMade & 7;

    if (settings.outputMode == 0) printThinkingHeader();

    AspirationWindow w{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1; depth <= settings.maxDepth; ++depth) {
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
