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
#include "search/reply.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strategy.h"
#include "search/strength.h"
#include "search/tt.h"

namespace {
constexpr int kWindow = 30;    // half-width of the aspiration window
constexpr int kWidenFar = 80;  // the failing bound moves this far, the other kWindow
// A fail high or low at the root is told from this depth on (the fail high
// of a new move only with a score within kBoundReportScore of a draw).
constexpr int kBoundReportDepth = 6;
constexpr int kBoundReportScore = 400;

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

// The root search of one depth inside the window, widened and searched
// again until the score lies inside it or the search stops. result is the
// score of the last root search that was not stopped.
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
        AspirationWindow window{-kMateScore, kMateScore, false, false};
        bool known = count < previous && line.length > 0;
        for (int i = 0; known && i < wk.excludedCount; ++i) known = wk.excluded[i] != line.pv[0];
        if (known) {
            followLine(s, line);
            window = nextWindow(wk, line.score, depth - 1);
        } else {
            s.pv[0][0] = 0;  // no line to follow
            s.pvLength[0] = 0;
        }
        int result = 0;
        const int score = searchDepth(wk, depth, window, result, nullptr, nullptr);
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
void helperSearch(SearchWorker& wk) {
    SearchState& s = wk.s;
    AspirationWindow window{-kMateScore, kMateScore, false, false};
    int result = 0;
    for (int depth = 1 + wk.index % 2; depth <= wk.limits.maxDepth && !s.stopSearch; ++depth) {
        const int score = searchDepth(wk, depth, window, result, nullptr, nullptr);
        window = nextWindow(wk, score, depth);
        if (s.stopSearch || score > kMateBound || score < -kMateBound) break;
    }
    wk.publishedNodes.store(s.nodes, std::memory_order_relaxed);
}

// What a helper thread needs when it starts: its worker, and the search it
// has been started after (it waits for the next one).
struct HelperStart {
    SearchWorker* worker;
    std::uint64_t generation;
};
}  // namespace

// The helper threads, parked between searches: a search raises the
// generation and wakes them; each helper that takes part lowers `busy` when it
// is done.
struct Search::Helpers {
    PlatformMonitor monitor;
    bool ready = false;                   // the monitor exists: threads can be started
    std::vector<PlatformThread> threads;  // threads[i] serves worker i + 1
    std::uint64_t generation = 0;
    int active = 0;  // the helpers of the current search (workers 1..active)
    int busy = 0;    // ... that have not finished it
    bool quit = false;
    std::atomic<bool> stop{false};
};

Search::Search(TranspositionTable& table) : table_(table), helpers_(new Helpers) {
    helpers_->ready = createMonitor(helpers_->monitor);
}

Search::~Search() {
    Helpers& h = *helpers_;
    h.stop.store(true, std::memory_order_relaxed);
    if (h.ready) {
        lockMonitor(h.monitor);
        h.quit = true;
        notifyMonitor(h.monitor);
        unlockMonitor(h.monitor);
        for (PlatformThread& t : h.threads) joinThread(t);
        destroyMonitor(h.monitor);
    }
}

SearchWorker& Search::workerAt(int i) {
    while (int(workers_.size()) <= i) {
        workers_.emplace_back(new SearchWorker());
        workers_.back()->search = this;
        workers_.back()->tt = &table_;
    }
    return *workers_[std::size_t(i)];
}

void Search::helperLoop(void* arg) {
    const HelperStart start = *static_cast<HelperStart*>(arg);
    delete static_cast<HelperStart*>(arg);
    SearchWorker& wk = *start.worker;
    Helpers& h = *wk.search->helpers_;
    std::uint64_t seen = start.generation;
    lockMonitor(h.monitor);
    for (;;) {
        while (h.generation == seen && !h.quit) waitMonitor(h.monitor);
        if (h.quit) break;
        seen = h.generation;
        const bool takesPart = wk.index <= h.active;
        unlockMonitor(h.monitor);
        if (takesPart) helperSearch(wk);
        lockMonitor(h.monitor);
        if (takesPart && --h.busy == 0) notifyMonitor(h.monitor);
    }
    unlockMonitor(h.monitor);
}

void Search::waitIdle() {
    Helpers& h = *helpers_;
    if (!h.ready) return;
    lockMonitor(h.monitor);
    while (h.busy > 0) waitMonitor(h.monitor);
    unlockMonitor(h.monitor);
}

void Search::prepare(int threads) {
    threads = std::min(std::max(threads, 1), kMaxThreads);
    waitIdle();
    for (int i = 0; i < threads; ++i) workerAt(i);
    Helpers& h = *helpers_;
    if (!h.ready) return;
    lockMonitor(h.monitor);
    while (int(h.threads.size()) < threads - 1) {
        SearchWorker& wk = workerAt(int(h.threads.size()) + 1);
        wk.index = int(h.threads.size()) + 1;
        h.threads.emplace_back();
        if (!startThread(h.threads.back(), helperLoop, new HelperStart{&wk, h.generation})) {
            h.threads.pop_back();
            break;
        }
    }
    unlockMonitor(h.monitor);
}

// The helpers that the limits ask for (as many as could be started) set up
// on root and woken; limits.threads becomes the number of threads searching.
void Search::startHelpers(const Board& root, const SearchLimits& limits, std::int64_t startMs) {
    Helpers& h = *helpers_;
    h.stop.store(false, std::memory_order_relaxed);
    if (limits.threads > 1) prepare(limits.threads);
    const int helpers = std::min(limits.threads - 1, int(h.threads.size()));
    for (int i = 1; i <= helpers; ++i) startWorker(workerAt(i), root, limits, i, startMs, &h.stop);
    workers_[0]->limits.threads = helpers + 1;
    if (helpers == 0) return;
    lockMonitor(h.monitor);
    h.active = helpers;
    h.busy = helpers;
    ++h.generation;
    notifyMonitor(h.monitor);
    unlockMonitor(h.monitor);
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
    const std::int64_t elapsedCs = (clockMs() - wk.startMs) / 10;
    r.timeCs = elapsedCs > 0 ? int(elapsedCs) : 1;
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
