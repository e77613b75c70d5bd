// The console's tools that search: the forty-position benchmark ("bench") and
// the one-position test search ("test"). They drive the front end's own steps
// (position set-up, search limits) and never consult the opening book.
#ifndef TORVO_TOOLS_BENCH_H
#define TORVO_TOOLS_BENCH_H

void runBenchmark();
// One search of the current position with the current settings; nothing is played.
void runTestSearch();

#endif
