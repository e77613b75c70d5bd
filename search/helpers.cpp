// The helper threads: started once, parked between searches, and woken by
// each search to search the same root beside the main one and share the table.
#include <algorithm>

#include "core/platform.h"
#include "search/deepening.h"
#include "search/helpers.h"

namespace {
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
