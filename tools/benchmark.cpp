#include "tools/benchmark.h"

#include "core/timeunits.h"
#include "search/search.h"

namespace {
constexpr int kFirstBenchPosition = 3;
constexpr std::int64_t kBenchBudgetMs = 30 * kMsPerSecond;
}  // namespace

BenchmarkReport runBenchmark(Search& search, SearchLimits limits, const Board& (*setUp)(int builtinPosition)) {
    limits.maxDepth = kMaxPly;
    limits.timeBudgetMs = kBenchBudgetMs - kBudgetMarginMs;

    BenchmarkReport report{};
    for (int i = 0; i < kBenchmarkPositions; ++i) {
        const SearchResult r = search.think(setUp(kFirstBenchPosition + i), limits);
        report.rows[i] = {r.depth, r.meanBranching, r.bestMove};
        report.nodes += r.nodes;
        report.depthSum += float(r.depth);
        report.branchingSum += r.meanBranching;
    }
    report.nominalSeconds = std::uint64_t(kBenchBudgetMs) * kBenchmarkPositions / kMsPerSecond;
    return report;
}
