// The forty-position benchmark, the console's "bench": built-in positions 3
// to 42, each set up afresh and searched for thirty seconds, then one row per
// position (depth, branching factor, move) and the averages. It sits above
// the search and below the front end, which hands it the search limits and
// its own way of setting up a position.
#ifndef TORVO_TOOLS_BENCH_H
#define TORVO_TOOLS_BENCH_H

#include "search/limits.h"

// Runs the benchmark with `limits` (its depth limit and time budget replaced
// by the benchmark's own) and setUp to set up built-in position n. The last
// benchmark position stays on the board.
void runBenchmark(SearchLimits limits, bool (*setUp)(int builtinPosition));

#endif
