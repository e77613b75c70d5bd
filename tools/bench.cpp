#include "tools/bench.h"

#include <cinttypes>
#include <cstdio>

#include "core/movetext.h"
#include "search/search.h"
#include "search/state.h"
#include "search/thinkoutput.h"

namespace {
constexpr int kFirstBenchPosition = 3;
constexpr int kBenchPositions = 40;
constexpr int kBenchBudgetCs = 3000;

struct BenchRow {
    int depth;
    float branching;
    Move move;
};
}  // namespace

void runBenchmark(SearchLimits limits, bool (*setUp)(int builtinPosition)) {
    limits.maxDepth = kMaxPly;
    limits.timeBudgetMs = std::int64_t(kBenchBudgetCs) * 10 - 10;  // one centisecond early

    BenchRow rows[kBenchPositions];
    std::uint64_t nodeSum = 0;
    float depthSum = 0, branchingSum = 0;
    for (int i = 0; i < kBenchPositions; ++i) {
        setUp(kFirstBenchPosition + i);
        think(limits);
        rows[i] = {search.depthReached, search.branchingSum, search.bestMove};
        nodeSum += search.nodes;
        depthSum += float(search.depthReached);
        branchingSum += search.branchingSum;
    }

    useFixedFloats();
    std::fputs("pos  depth   b.f.  move\n", stdout);
    for (int i = 0; i < kBenchPositions; ++i) {
        char text[8];
        moveText(rows[i].move, text);
        // The column is five wide for the move's first character; "..." is one piece.
        std::printf("%3d%7d%7.2f", i + 1, rows[i].depth, double(rows[i].branching));
        std::printf(rows[i].move ? "    %s\n" : "%5s\n", text);
    }
    std::printf("# Average branching factor: %.2f\n", double(branchingSum / kBenchPositions));
    std::printf("# Average depth: %.2f\n", double(depthSum / kBenchPositions));
    const std::uint64_t nominalSeconds = std::uint64_t(kBenchBudgetCs) * kBenchPositions / 100;
    std::printf("# NPS: %" PRIu64 "\n", nodeSum / nominalSeconds);
}
