// The root search of one depth: the worker made ready for a search, the
// aspiration window around the last depth's score, and the root searched
// inside it, widened until the score lies inside it; the fail highs and lows
// of the main search are told on the way.
#include <cstring>

#include "core/platform.h"
#include "movegen/makemove.h"
#include "search/deepening.h"
#include "search/strategy.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow
// A fail high or low at the root is told from this depth on (the fail high
// of a new move only with a score within kBoundReportScore of a draw).
constexpr int kBoundReportDepth = 6;
constexpr int kBoundReportScore = 400;

// The root move that failed high, with its line when the root's line is its.
void keepFailHigh(SearchWorker& wk, int score) {
    const SearchState& s = wk.s;
    Line& line = wk.failHighLine;
    if (s.pvLength[0] > 0 && s.pv[0][0] == s.rootCutoffMove) {
        keepLine(line, s, score);
        return;
    }
    line.pv[0] = s.rootCutoffMove;
    line.length = 1;
    line.score = score;
}
}  // namespace

std::uint64_t nodesOfAll(const std::vector<std::unique_ptr<SearchWorker>>& workers, int threads) {
    std::uint64_t total = workers[0]->s.nodes;
    for (int i = 1; i < threads; ++i) total += workers[std::size_t(i)]->publishedNodes.load(std::memory_order_relaxed);
    return total;
}

IterationReport reportOf(const std::vector<std::unique_ptr<SearchWorker>>& workers, int depth, int score) {
    const SearchWorker& main = *workers[0];
    const SearchState& s = main.s;
    IterationReport r{};
    r.depth = depth;
    r.selDepth = s.selDepth;
    r.score = score;
    r.elapsedMs = clockMs() - main.startMs;
    r.nodes = nodesOfAll(workers, main.limits.threads);
    r.pv = s.pv[0];
    r.pvLength = s.pvLength[0];
    r.branchingFactor = s.branchingFactor;
    r.kind = main.limits.kind;
    r.ponderMove = main.limits.ponderMove;
    r.hashFull = main.tt->hashFull(s.hashAge);
    r.line = 1;
    r.lines = main.limits.multiPv;
    r.root = &main.board.pos;
    return r;
}

// The aspiration window of the next depth around score, by the worker's search.
AspirationWindow nextWindow(const SearchWorker& wk, int score, int depth) {
    return wk.strategy->windowAround(score, depth + 1);
}

// The worker ready for a search of root within limits.
void startWorker(SearchWorker& wk, const Board& root, const SearchLimits& limits, int index, std::int64_t startMs,
                 const std::atomic<bool>* stop) {
    SearchState& s = wk.s;
    wk.limits = limits;
    wk.startMs = startMs;
    wk.budgetStartMs = startMs;
    wk.currentMoveToldMs = 0;
    std::memset(&s, 0, sizeof s);
    copyBoard(wk.board, root, wk.records, kHistoryCapacity);
    // A ponder search thinks on the position after the expected reply.
    if (limits.kind == SearchKind::Ponder && limits.ponderMove && !makeMove(wk.board, limits.ponderMove))
        wk.limits.ponderMove = 0;
    s.hashAge = wk.board.pos.movesMade & 7;
    wk.excludedCount = 0;
    wk.helper = index != 0;
    wk.index = index;
    wk.stop = stop;
    wk.publishedNodes.store(0, std::memory_order_relaxed);
    wk.strategy = &strategyFor(limits.method);
    wk.strategy->begin(wk);
}

int searchDepth(SearchWorker& wk, int depth, AspirationWindow& window, int& result, SearchReporter* reporter,
                const std::vector<std::unique_ptr<SearchWorker>>* workers) {
    SearchState& s = wk.s;
    s.rootCutoffMove = 0;
    wk.failHighLine.length = 0;
    window.failedLow = window.failedHigh = false;
    int score = 0;
    bool again;
    do {
        s.followPv = 1;
        score = wk.strategy->root(wk, window.alpha, window.beta, depth);
        again = false;
        if (!s.stopSearch) result = score;
        if (s.stopSearch && wk.strategy->stoppedScoreIsEmpty) break;
        if (score <= window.alpha) {
            // The root fell below the window: the best move so far is at most this good.
            if (reporter && depth >= kBoundReportDepth && !s.stopSearch && s.bestMove) {
                IterationReport r = reportOf(*workers, depth, score);
                r.bound = ScoreBound::Upper;
                r.pv = &s.bestMove;
                r.pvLength = 1;
                reporter->failLow(r);
            }
            wk.strategy->widenAfterFailLow(window);
            again = true;
        }
        if (score >= window.beta) {
            if (s.rootCutoffMove) keepFailHigh(wk, score);
            // A new move that fails high in a balanced position is worth showing.
            if (reporter && depth >= kBoundReportDepth && s.rootCutoffMove != s.bestMove &&
                score >= -kBoundReportScore && score <= kBoundReportScore) {
                IterationReport r = reportOf(*workers, depth, score);
                r.bound = ScoreBound::Lower;
                r.cutoffMove = s.rootCutoffMove;
                r.repeated = window.failedHigh;
                reporter->failHigh(r);
            }
            wk.strategy->widenAfterFailHigh(window);
            again = true;
        }
    } while (again && !s.stopSearch);
    return score;
}

AspirationWindow windowAround(int score) { return {score - kWindow, score + kWindow, false, false}; }

void widenAfterFailLow(AspirationWindow& window) {
    window.beta -= kWindow;
    window.alpha = window.failedLow ? -kMateScore : window.alpha - kWidenFar;
    window.failedLow = true;
}

void widenAfterFailHigh(AspirationWindow& window) {
    window.alpha += kWindow;
    window.beta = window.failedHigh ? kMateScore : window.beta + kWidenFar;
    window.failedHigh = true;
}
