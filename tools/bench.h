// The benchmark: the forty benchmark positions (built-in positions 3 to 42),
// each searched for thirty seconds with the given limits, and what it found.
#ifndef TORVO_TOOLS_BENCH_H
#define TORVO_TOOLS_BENCH_H

#include <cstdint>

#include "core/position.h"
#include "search/limits.h"

constexpr int kBenchPositions = 40;

struct BenchRow {
    int depth;
    float branching;
    Move move;
};

struct BenchReport {
    BenchRow rows[kBenchPositions];
    std::uint64_t nodes;
    float depthSum, branchingSum;
    std::uint64_t nominalSeconds;  // the time the searches were given
};

// Runs the benchmark with search; setUp(n) sets up built-in position n and returns its
// board. The limits' depth and time are replaced by the benchmark's own.
class Search;
BenchReport runBenchmark(Search& search, SearchLimits limits, const Board& (*setUp)(int builtinPosition));

#endif
