#include "tools/searcher.h"

#include <algorithm>

#include "search/report.h"
#include "search/search.h"
#include "search/tt.h"
#include "tools/san.h"

namespace {
// The lines of the last depth, from the search's reports.
class LineCollector : public SearchReporter {
  public:
    std::vector<AnalysedLine> lines;
    int depth = 0;
    void iteration(const IterationReport& r) override {
        if (r.depth != depth) {
            lines.clear();
            depth = r.depth;
        }
        const std::size_t at = std::size_t(r.line > 0 ? r.line - 1 : 0);
        if (lines.size() <= at) lines.resize(at + 1);
        lines[at] = AnalysedLine{r.score, std::vector<Move>(r.pv, r.pv + r.pvLength)};
    }
};

std::uint32_t bucketsForMiB(int mib) {
    const std::uint64_t fitting = (std::uint64_t(std::max(mib, 1)) << 20) / sizeof(HashBucket);
    std::uint64_t buckets = kMinHashBuckets;
    while (buckets * 2 <= fitting && buckets * 2 <= (std::uint64_t(1) << 31)) buckets *= 2;
    return std::uint32_t(buckets);
}
}  // namespace

struct PositionSearcher::State {
    AnalysisLimits limits;
    LineCollector collector;
    TranspositionTable table;
    Search search{table};
    bool ready = false;
};

PositionSearcher::PositionSearcher(const AnalysisLimits& limits) : state_(new State) {
    state_->limits = limits;
    state_->ready = state_->table.resize(bucketsForMiB(limits.hashMiB)) != 0;
    state_->search.setReporter(&state_->collector);
    state_->search.prepare(std::max(limits.threads, 1));
}

PositionSearcher::~PositionSearcher() = default;

bool PositionSearcher::ready() const { return state_->ready; }

bool PositionSearcher::parallel() { return true; }

void PositionSearcher::newGame() {
    state_->search.waitIdle();
    state_->table.clear();
}

PositionAnalysis PositionSearcher::search(const Board& board, int effort) {
    PositionAnalysis a;
    if (noLegalMove(board.pos)) {
        a.ended = true;
        a.score = board.pos.inCheck ? -kMateScore : 0;
        return a;
    }
    const AnalysisLimits& l = state_->limits;
    SearchLimits limits;
    limits.kind = SearchKind::Analysis;
    effort = std::max(effort, 1);
    const int depth = l.depth > 0 && effort > 1 ? l.depth + kDeeperLookPlies : l.depth;
    limits.maxDepth = depth > 0 ? std::min(depth, kMaxPly) : kMaxPly;
    limits.nodeLimit = l.nodes * std::uint64_t(effort);
    limits.softNodeLimit = l.softNodes * std::uint64_t(effort);
    limits.method = l.strong ? SearchMethod::Strong : SearchMethod::Classic;
    if (l.strong) limits.network = l.network;
    limits.timeBudgetMs = l.movetimeMs > 0 ? l.movetimeMs * effort : kNoTimeLimit;
    limits.threads = std::max(l.threads, 1);
    limits.multiPv = std::max(l.multiPv, 1);
    state_->collector.lines.clear();
    state_->collector.depth = 0;
    const SearchResult r = state_->search.think(board, limits);
    a.best = r.bestMove;
    a.score = r.score;
    a.depth = r.depth;
    a.nodes = r.nodes;
    a.pv.assign(r.pv, r.pv + r.pvLength);
    if (a.pv.empty() && a.best) a.pv.push_back(a.best);
    a.lines = std::move(state_->collector.lines);
    if (a.lines.size() > std::size_t(limits.multiPv)) a.lines.resize(std::size_t(limits.multiPv));
    return a;
}
