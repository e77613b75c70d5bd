// Iterative deepening: think, the search entry, runs root searches of growing
// depth inside aspiration windows until the limits, a mate or a stop end it;
// with several lines, the next best root moves are searched after the best
// one at every depth; with several threads, helpers search the same root
// beside it and share the table; at a limited strength the move is drawn
// from the better lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/platform.h"
#include "movegen/makemove.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow

SearchReporter* reporter = nullptr;

// The workers of the engine's searches, the main one first: large, made once
// and kept (their pawn caches with them) from one search to the next.
std::vector<std::unique_ptr<SearchWorker>> workers;
std::atomic<bool> helpersStop{false};

SearchWorker& workerAt(int i) {
    while (int(workers.size()) <= i) workers.emplace_back(new SearchWorker());
    return *workers[std::size_t(i)];
}

// The root's principal variation kept as a line, with its score.
void keepLine(Line& line, const SearchState& s, int score) {
    line.length = s.pvLength[0];
    std::memcpy(line.pv, s.pv[0], sizeof(Move) * std::size_t(line.length));
    line.score = score;
}

// The line becomes the root's principal variation.
void followLine(SearchState& s, const Line& line) {
    std::memcpy(s.pv[0], line.pv, sizeof(Move) * std::size_t(line.length));
    s.pvLength[0] = line.length;
}

std::uint64_t nodesOfAll(const SearchWorker& main, int threads) {
    std::uint64_t total = main.s.nodes;
    for (int i = 1; i < threads; ++i) total += workers[std::size_t(i)]->publishedNodes.load(std::memory_order_relaxed);
    return total;
}

IterationReport reportOf(const SearchWorker& w, int depth, int score) {
    const SearchState& s = w.s;
    IterationReport r{};
    r.depth = depth;
    r.selDepth = s.selDepth;
    r.score = score;
    r.elapsedMs = clockMs() - w.startMs;
    r.nodes = nodesOfAll(w, w.limits.threads);
    r.pv = s.pv[0];
    r.pvLength = s.pvLength[0];
    r.branchingFactor = s.branchingFactor;
    r.kind = w.limits.kind;
    r.ponderMove = w.limits.ponderMove;
    r.hashFull = hashFull(s.hashAge);
    r.line = 1;
    r.lines = 1;
    return r;
}

// The worker ready for a search of root within limits.
void startWorker(SearchWorker& wk, const Board& root, const SearchLimits& limits, int index, std::int64_t startMs) {
    SearchState& s = wk.s;
    wk.limits = limits;
    wk.startMs = startMs;
    wk.budgetStartMs = startMs;
    std::memset(&s, 0, sizeof s);
    copyBoard(wk.board, root, wk.records, kHistoryCapacity);
    // A ponder search thinks on the position after the expected reply.
    if (limits.kind == SearchKind::Ponder && limits.ponderMove && !makeMove(wk.board, limits.ponderMove))
        wk.limits.ponderMove = 0;
    s.hashAge = wk.board.pos.movesMade & 7;
    wk.excludedCount = 0;
    wk.helper = index != 0;
    wk.index = index;
    wk.stop = &helpersStop;
    wk.publishedNodes.store(0, std::memory_order_relaxed);
}

// The root search of one depth inside the window w, widened and searched
// again until the score lies inside it or the search stops. result is the
// score of the last root search that was not stopped.
int searchDepth(SearchWorker& wk, int depth, AspirationWindow& w, int& result, bool reports) {
    SearchState& s = wk.s;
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
            if (reports && depth >= 6 && s.rootCutoffMove != s.bestMove && score >= -400 && score <= 400 &&
                reporter) {
                IterationReport r = reportOf(wk, depth, score);
                r.cutoffMove = s.rootCutoffMove;
                r.repeated = w.failedHigh;
                reporter->failHigh(r);
            }
            widenAfterFailHigh(w);
            again = true;
        }
    } while (again && !s.stopSearch);
    return score;
}

// After the best line of a depth, the next best root moves, each searched
// among the moves the lines before it left, inside an aspiration window
// around the score of the same line at the last depth and following its line
// (widened until the score is exact; the full window without one); wk.lines[0]
// holds the best line on entry, lines[1..] the last depth's lines (previous of
// them). Returns the number of lines complete.
int searchMoreLines(SearchWorker& wk, int depth, int wanted, int previous) {
    SearchState& s = wk.s;
    Line* lines = wk.lines;
    int count = 1;
    wk.excludedCount = 0;
    for (; count < wanted; ++count) {
        wk.excluded[wk.excludedCount++] = lines[count - 1].pv[0];
        Line& line = lines[count];
        AspirationWindow w{-kMateScore, kMateScore, false, false};
        bool known = count < previous && line.length > 0;
        for (int i = 0; known && i < wk.excludedCount; ++i) known = wk.excluded[i] != line.pv[0];
        if (known) {
            followLine(s, line);
            w = windowAround(line.score);
        } else {
            s.pv[0][0] = 0;  // no line to follow
            s.pvLength[0] = 0;
        }
        int result = 0;
        const int score = searchDepth(wk, depth, w, result, false);
        if (s.stopSearch || s.pvLength[0] == 0) break;
        keepLine(line, s, score);
    }
    wk.excludedCount = 0;
    // Best first; the search of the first line goes on from the best one.
    std::stable_sort(lines, lines + count, [](const Line& a, const Line& b) { return a.score > b.score; });
    followLine(s, lines[0]);
    return count;
}

// A helper's own deepening, beside the main search: depths staggered by its
// index, nothing reported, until the main search stops it or the depth limit.
void helperSearch(void* arg) {
    SearchWorker& wk = *static_cast<SearchWorker*>(arg);
    SearchState& s = wk.s;
    AspirationWindow w{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1 + wk.index % 2; depth <= wk.limits.maxDepth && !s.stopSearch; ++depth) {
        const int score = searchDepth(wk, depth, w, result, false);
        w = windowAround(score);
        if (s.stopSearch || score > kMateBound || score < -kMateBound) break;
    }
    wk.publishedNodes.store(s.nodes, std::memory_order_relaxed);
}
}  // namespace

void setSearchReporter(SearchReporter* r) { reporter = r; }

void prepareSearch(int threads) {
    for (int i = 0; i < std::min(std::max(threads, 1), kMaxThreads); ++i) workerAt(i);
}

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

SearchResult think(const Board& root, const SearchLimits& given) {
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
    startWorker(wk, root, limits, 0, startMs);
    setRunningSearch(&wk);

    // The helpers start beside the main search.
    helpersStop.store(false, std::memory_order_relaxed);
    std::vector<PlatformThread> helpers;
    for (int i = 1; i < limits.threads; ++i) {
        SearchWorker& helper = workerAt(i);
        startWorker(helper, root, limits, i, startMs);
        helpers.emplace_back();
        if (!startThread(helpers.back(), helperSearch, &helper)) {
            helpers.pop_back();
            break;
        }
    }
    wk.limits.threads = int(helpers.size()) + 1;

    if (reporter) reporter->started(wk.limits);

    Line* lines = wk.lines;
    int lineCount = 1;
    AspirationWindow w{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1; depth <= wk.limits.maxDepth; ++depth) {
        const int score = searchDepth(wk, depth, w, result, true);
        w = windowAround(score);

        if (s.stopSearch && (s.pvLength[0] == 0 || wk.limits.kind == SearchKind::Ponder)) {
            if (s.rootCutoffMove) s.bestMove = s.rootCutoffMove;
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
                IterationReport r = reportOf(wk, depth, lines[i].score);
                r.pv = lines[i].pv;
                r.pvLength = lines[i].length;
                r.line = i + 1;
                r.lines = wk.limits.multiPv;
                reporter->iteration(r);
            }
        }
        const int best = lines[0].score;
        if (s.stopSearch || best > kMateBound || best < -kMateBound) break;
        // A stop that came during the first iteration takes effect now.
        s.firstIterationDone = 1;
        if (s.stopRequested) break;
    }
    setRunningSearch(nullptr);
    helpersStop.store(true, std::memory_order_relaxed);
    for (PlatformThread& t : helpers) joinThread(t);

    SearchResult r{};
    r.bestMove = s.bestMove;
    r.score = result;
    // At a limited strength the move is drawn from the better lines of the last depth.
    if (plan.limited && lineCount > 1 && s.depthReached > 0) {
        int scores[kMaxMultiPv];
        for (int i = 0; i < lineCount; ++i) scores[i] = lines[i].score;
        // Every draw gets a seed of its own: the clock alone repeats within a millisecond.
        static std::uint64_t draws = 0;
        const int chosen = chooseLine(plan, scores, lineCount, (std::uint64_t(clockMs()) << 20) ^ ++draws);
        r.bestMove = lines[chosen].pv[0];
        r.score = lines[chosen].score;
        followLine(s, lines[chosen]);
    }
    r.depth = s.depthReached;
    r.selDepth = s.selDepth;
    r.nodes = nodesOfAll(wk, wk.limits.threads);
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
