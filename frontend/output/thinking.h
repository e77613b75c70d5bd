// The engine's thinking as each mode shows it: the console's table with its
// statistics block, xboard's thinking lines (while "post" is on), UCI's "info"
// lines and the totals line at the end. The front end installs the reporter at start-up; the search tells
// it what it finds.
#ifndef TORVO_FRONTEND_OUTPUT_THINKING_H
#define TORVO_FRONTEND_OUTPUT_THINKING_H

#include <cstdint>

#include "search/report.h"

// The reporter of every search; it follows the input mode.
SearchReporter& thinkingReporter();

// From now on floating-point numbers print with two fixed decimals (as the
// console's tables do once one of them has printed one).
void useFixedFloats();

// Console column texts (exposed for tests): nodes in 9 characters, time in 8.
void formatNodes(std::uint64_t nodes, char* out);
void formatTime(int cs, char* out);

#endif
