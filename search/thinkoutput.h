// What the search prints while it thinks: the console table or the protocol
// thinking lines, the fail-high lines, and the console statistics block.
#ifndef TORVO_SEARCH_THINKOUTPUT_H
#define TORVO_SEARCH_THINKOUTPUT_H

#include <cstdint>

void printThinkingHeader();
void printIteration(int depth, int score);
void printFailHigh(int depth, int score, bool repeated);
void printStatistics();

// Console column texts (exposed for tests): nodes in 9 characters, time in 8.
void formatNodes(std::uint64_t nodes, char* out);
void formatTime(int cs, char* out);

// Floating-point numbers follow the output stream's format: general until
// something has been printed with two fixed decimals, fixed from then on.
void useFixedFloats();
void printFloat(float value);

#endif
