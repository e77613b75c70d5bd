#include "tools/benchmark.h"

#include "search/search.h"

namespace {
constexpr int kFirstBenchPosition = 3;
constexpr int kBenchBudgetCs = 3000;
}  // namespace

BenchmarkReport runBenchmark(Search& search, SearchLimits limits, const Board& (*setUp)(int builtinPosition)) {
    limits.maxDepth = kMaxPly;
    limits.timeBudgetMs = std::int64_t(kBenchBudgetCs) * 10 - 10;  // one centisecond early

    BenchmarkReport report{};
    for (int i = 0; i < kBenchmarkPositions; ++i) {
        const SearchResult r = search.think(setUp(kFirstBenchPosition + i), limits);
        report.rows[i] = {r.depth, r.meanBranching, r.bestMove};
        report.nodes += r.nodes;
        report.depthSum += float(r.depth);
        report.branchingSum += r.meanBranching;
    }
    report.nominalSeconds = std::uint64_t(kBenchBudgetCs) * kBenchmarkPositions / 100;
    return report;
}
