// Iterative deepening: think, the search entry, runs root searches of growing
// depth inside aspiration windows (rootsearch.cpp) until the limits, a mate or
// a stop end it; with several lines, the next best root moves are searched
// after the best one at every depth (lines.cpp); with several threads, helpers
// search the same root beside it and share the table (helpers.cpp); at a
// limited strength the move is drawn from the better lines.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/platform.h"
#include "search/deepening.h"
#include "search/helpers.h"
#include "search/reply.h"
#include "search/strategy.h"
#include "search/strength.h"
#include "search/tt.h"

// A limited strength looks only a few plies deep and is done long before a
// full-strength move would be; it still takes a share of that time (half of
// the budget at the bottom of the scale, three quarters at the top) before
// the move goes out, listening to input meanwhile, so that its moves come at
// a believable pace. The level alone decides the move.
void Search::spendLimitedTime(SearchWorker& wk, int elo) {
    constexpr int kWaitSliceMs = 5;
    SearchState& s = wk.s;
    s.firstIterationDone = 1;
    const std::int64_t share =
        50 + 25 * std::int64_t(std::min(std::max(elo, kMinElo), kMaxElo) - kMinElo) / (kMaxElo - kMinElo);
    const std::int64_t target = wk.limits.timeBudgetMs / 100 * share + wk.limits.timeBudgetMs % 100 * share / 100;
    while (!s.stopSearch && !s.stopRequested && clockMs() - wk.budgetStartMs < target) {
        sleepMs(kWaitSliceMs);
        checkInput();
    }
}

void Search::rootMoveBegun(SearchWorker& wk, Move m, int number, int depth) {
    constexpr std::int64_t kFirstTellMs = 1000;  // a short search tells nothing
    constexpr std::int64_t kTellEveryMs = 250;
    if (!reporter_) return;
    const std::int64_t elapsed = clockMs() - wk.startMs;
    if (elapsed < kFirstTellMs || elapsed - wk.currentMoveToldMs < kTellEveryMs) return;
    wk.currentMoveToldMs = elapsed;
    // The root's moves are numbered once a depth: a later line searches the
    // moves the lines before it left, after them.
    reporter_->currentMove(CurrentMoveReport{depth, m, number + wk.excludedCount, elapsed});
}

SearchResult Search::think(const Board& root, const SearchLimits& given) {
    waitIdle();
    SearchLimits limits = given;
    limits.threads = std::min(std::max(limits.threads, 1), kMaxThreads);
    limits.multiPv = std::min(std::max(limits.multiPv, 1), kMaxMultiPv);
    const StrengthPlan plan = strengthPlan(limits.elo);
    if (plan.limited) limits.maxDepth = std::min(limits.maxDepth, plan.maxDepth);
    // The lines searched: those asked for, or more for a limited strength to choose from.
    const int searchedLines = std::max(limits.multiPv, plan.limited ? plan.lines : 1);

    const std::int64_t startMs = clockMs();
    SearchWorker& wk = workerAt(0);
    SearchState& s = wk.s;
    startWorker(wk, root, limits, 0, startMs, &helpers_->stop);
    running_ = &wk;

    // The helpers start beside the main search.
    startHelpers(root, limits, startMs);

    SearchReporter* reporter = reporter_;
    if (reporter) reporter->started(wk.limits);

    Line* lines = wk.lines;
    int lineCount = 1;
    Line& lastComplete = wk.lastComplete;
    lastComplete.length = 0;
    AspirationWindow window{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1; depth <= wk.limits.maxDepth; ++depth) {
        const int score = searchDepth(wk, depth, window, result, reporter, &workers_);
        window = nextWindow(wk, score, depth);

        if (s.stopSearch && (s.pvLength[0] == 0 || wk.limits.kind == SearchKind::Ponder)) {
            if (s.rootCutoffMove) {
                // The move that failed high is kept: its line is told, with its bound,
                // so that the move played is the one the last line shows.
                s.bestMove = s.rootCutoffMove;
                const Line& kept = wk.failHighLine;
                if (reporter && kept.length > 0 && kept.pv[0] == s.bestMove) {
                    IterationReport r = reportOf(workers_, depth, kept.score);
                    r.bound = ScoreBound::Lower;
                    r.pv = kept.pv;
                    r.pvLength = kept.length;
                    r.cutoffMove = kept.pv[0];
                    reporter->iteration(r);
                }
            }
            break;
        }
        keepLine(lines[0], s, score);
        const int previousLines = lineCount;
        lineCount = 1;
        if (searchedLines > 1 && !s.stopSearch && s.pvLength[0] > 0) {
            lineCount = searchMoreLines(wk, depth, searchedLines, previousLines);
            result = lines[0].score;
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
        if (reporter) {
            const int shown = std::min(lineCount, wk.limits.multiPv);
            for (int i = 0; i < shown; ++i) {
                IterationReport r = reportOf(workers_, depth, lines[i].score);
                r.pv = lines[i].pv;
                r.pvLength = lines[i].length;
                r.line = i + 1;
                r.lines = wk.limits.multiPv;
                reporter->iteration(r);
            }
        }
        if (!s.stopSearch && s.pvLength[0] >= 2) lastComplete = lines[0];
        const int best = lines[0].score;
        // A mate ends the search of one line; several lines are all searched to the limit.
        const bool mate = best > kMateBound || best < -kMateBound;
        if (s.stopSearch || (mate && wk.limits.multiPv == 1)) break;
        // A stop that came during the first iteration takes effect now.
        s.firstIterationDone = 1;
        if (s.stopRequested) break;
        if (wk.strategy->endsAfterIteration(wk, clockMs())) break;
        if (wk.limits.softNodeLimit && nodesOfAll(workers_, wk.limits.threads) >= wk.limits.softNodeLimit) break;
    }
    if (plan.limited && wk.limits.kind == SearchKind::Move && wk.limits.timeBudgetMs != kNoTimeLimit)
        spendLimitedTime(wk, limits.elo);
    running_ = nullptr;
    // The move goes out now; the helpers finish on their own, and the next
    // search waits for them.
    helpers_->stop.store(true, std::memory_order_relaxed);

    SearchResult r{};
    r.bestMove = s.bestMove;
    r.score = result;
    // At a limited strength the move is drawn from the better lines of the last depth.
    if (plan.limited && lineCount > 1 && s.depthReached > 0) {
        int scores[kMaxMultiPv];
        for (int i = 0; i < lineCount; ++i) scores[i] = lines[i].score;
        // Every draw gets a seed of its own: the clock alone repeats within a millisecond.
        const int chosen = chooseLine(plan, scores, lineCount, (std::uint64_t(clockMs()) << 20) ^ ++draws_);
        r.bestMove = lines[chosen].pv[0];
        r.score = lines[chosen].score;
        followLine(s, lines[chosen]);
    }
    r.depth = s.depthReached;
    r.selDepth = s.selDepth;
    r.nodes = nodesOfAll(workers_, wk.limits.threads);
    const std::int64_t elapsedMs = clockMs() - wk.startMs;
    r.elapsedMs = elapsedMs > 0 ? elapsedMs : 1;
    r.meanBranching = s.branchingSum != 0 ? s.branchingSum / float(s.depthReached - 2) : 0;
    r.hashCutoffs = s.hashCutoffs;
    r.hashFull = table_.hashFull(s.hashAge);
    r.aborted = s.aborted != 0;
    r.pvLength = s.pvLength[0];
    std::memcpy(r.pv, s.pv[0], sizeof r.pv);
    r.reply = expectedReplyOf(wk, r, lastComplete);
    if (reporter) reporter->finished(r);
    return r;
}
