// Iterative deepening: think, the search entry, runs root searches of growing
// depth inside aspiration windows until the limits, a mate or a stop end it.
#include <cmath>
#include <cstring>
#include <memory>

#include "core/platform.h"
#include "movegen/makemove.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow

SearchReporter* reporter = nullptr;

// The worker of the engine's searches: large, made once, and kept (its pawn
// cache with it) from one search to the next.
SearchWorker& engineWorker() {
    static const std::unique_ptr<SearchWorker> worker(new SearchWorker());
    return *worker;
}

IterationReport reportOf(const SearchWorker& w, int depth, int score) {
    const SearchState& s = w.s;
    IterationReport r{};
    r.depth = depth;
    r.selDepth = s.selDepth;
    r.score = score;
    r.elapsedMs = clockMs() - w.startMs;
    r.nodes = s.nodes;
    r.pv = s.pv[0];
    r.pvLength = s.pvLength[0];
    r.branchingFactor = s.branchingFactor;
    r.kind = w.limits.kind;
    r.ponderMove = w.limits.ponderMove;
    r.hashFull = hashFull(s.hashAge);
    return r;
}
}  // namespace

void setSearchReporter(SearchReporter* r) { reporter = r; }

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

SearchResult think(const Board& root, const SearchLimits& limits) {
    SearchWorker& wk = engineWorker();
    SearchState& s = wk.s;
    wk.limits = limits;
    wk.startMs = clockMs();
    wk.budgetStartMs = wk.startMs;
    std::memset(&s, 0, sizeof s);
    copyBoard(wk.board, root, wk.records, kHistoryCapacity);
    // A ponder search thinks on the position after the expected reply.
    if (limits.kind == SearchKind::Ponder && limits.ponderMove && !makeMove(wk.board, limits.ponderMove))
        wk.limits.ponderMove = 0;
    s.hashAge = wk.board.pos.movesMade & 7;
    setRunningSearch(&wk);

    if (reporter) reporter->started(wk.limits);

    AspirationWindow w{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1; depth <= wk.limits.maxDepth; ++depth) {
        s.rootCutoffMove = 0;
        w.failedLow = w.failedHigh = false;
        int score = 0;
        bool again;
        do {
            s.followPv = 1;
            score = alphaBeta(wk, w.alpha, w.beta, depth, true);
            again = false;
            if (!s.stopSearch) result = score;
            if (score <= w.alpha) {
                widenAfterFailLow(w);
                again = true;
            }
            if (score >= w.beta) {
                // A new move that fails high in a balanced position is worth showing.
                if (depth >= 6 && s.rootCutoffMove != s.bestMove && score >= -400 && score <= 400 && reporter) {
                    IterationReport r = reportOf(wk, depth, score);
                    r.cutoffMove = s.rootCutoffMove;
                    r.repeated = w.failedHigh;
                    reporter->failHigh(r);
                }
                widenAfterFailHigh(w);
                again = true;
            }
        } while (again && !s.stopSearch);
        w = windowAround(score);

        if (s.stopSearch && (s.pvLength[0] == 0 || wk.limits.kind == SearchKind::Ponder)) {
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
        if (reporter) reporter->iteration(reportOf(wk, depth, score));
        if (s.stopSearch || score > kMateBound || score < -kMateBound) break;
        // A stop that came during the first iteration takes effect now.
        s.firstIterationDone = 1;
        if (s.stopRequested) break;
    }
    setRunningSearch(nullptr);

    SearchResult r{};
    r.bestMove = s.bestMove;
    r.score = result;
    r.depth = s.depthReached;
    r.selDepth = s.selDepth;
    r.nodes = s.nodes;
    const std::int64_t elapsedCs = (clockMs() - wk.startMs) / 10;
    r.timeCs = elapsedCs > 0 ? int(elapsedCs) : 1;
    r.branchingSum = s.branchingSum != 0 ? s.branchingSum / float(s.depthReached - 2) : 0;
    r.hashCutoffs = s.hashCutoffs;
    r.hashFull = hashFull(s.hashAge);
    r.aborted = s.aborted != 0;
    r.pvLength = s.pvLength[0];
    std::memcpy(r.pv, s.pv[0], sizeof r.pv);
    if (reporter) reporter->finished(r);
    return r;
}
