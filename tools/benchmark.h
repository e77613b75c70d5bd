// The benchmark: the forty benchmark positions (built-in positions 3 to 42),
// each searched for thirty seconds with the given limits, and what it found.
#ifndef TORVO_TOOLS_BENCHMARK_H
#define TORVO_TOOLS_BENCHMARK_H

#include <cstdint>

#include "core/position.h"
#include "search/limits.h"

constexpr int kBenchmarkPositions = 40;

struct BenchmarkRow {
    int depth;
    float branching;
    Move move;
};

struct BenchmarkReport {
    BenchmarkRow rows[kBenchmarkPositions];
    std::uint64_t nodes;
    float depthSum, branchingSum;
    std::uint64_t nominalSeconds;  // the time the searches were given
};

// Runs the benchmark with search; setUp(n) sets up built-in position n and returns its
// board. The limits' depth and time are replaced by the benchmark's own.
class Search;
BenchmarkReport runBenchmark(Search& search, SearchLimits limits, const Board& (*setUp)(int builtinPosition));

#endif
