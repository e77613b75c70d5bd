// Bounds that a test or a fuzz target puts on a whole engine run: a small
// transposition table and a ceiling on the depth and the nodes of every
// search. The program itself never sets them; a zero field leaves the
// program's own value.
#ifndef TORVO_FRONTEND_ENGINE_RUNBOUNDS_H
#define TORVO_FRONTEND_ENGINE_RUNBOUNDS_H

#include <cstdint>

#include "search/limits.h"

struct RunBounds {
    std::uint32_t hashBuckets;  // transposition-table buckets, a power of two
    int maxDepth;               // no search goes deeper
    std::uint64_t maxNodes;     // every search stops soon after this many nodes
};

extern RunBounds runBounds;

// Holds a search's limits within the run's bounds.
void applyRunBounds(SearchLimits& limits);

// A test's look at the limits of every search of the run, once they are
// bounded (nullptr: none).
using SearchLimitsWatch = void (*)(const SearchLimits& limits);
extern SearchLimitsWatch watchSearchLimits;

#endif
