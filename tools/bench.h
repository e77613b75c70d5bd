// The forty-position benchmark and the one-position test search.
#ifndef TORVO_TOOLS_BENCH_H
#define TORVO_TOOLS_BENCH_H

void runBenchmark();
// One search of the current position with the current settings; nothing is played.
void runTestSearch();

#endif
