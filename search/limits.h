// What one search may do, filled by the front end before every search and only
// read by the search: the time budget, the depth limit, what kind of search it
// is, and how it reports its thinking.
#ifndef TORVO_SEARCH_LIMITS_H
#define TORVO_SEARCH_LIMITS_H

#include <cstdint>

#include "core/types.h"

enum class SearchKind : std::uint8_t {
    Move,      // find the engine's move within the budget
    Ponder,    // think on the opponent's time; the result is not played
    Analysis,  // no time limit: only input, a mate or the depth limit ends it
};

enum class ThinkingOutput : std::uint8_t {
    Console,   // the thinking table, and the statistics block when asked for
    Protocol,  // xboard thinking lines, flushed one by one
};

struct SearchLimits {
    int timeBudget;  // centiseconds (not used by an analysis)
    int maxDepth;    // deepest iteration, 1..kMaxPly
    SearchKind kind;
    ThinkingOutput output;
    bool statistics;  // console output only: the statistics block after the search
    Move ponderMove;  // shown in protocol lines while pondering
    std::uint64_t maxNodes;  // the search stops at the first periodic check past it; 0 for no limit
};

#endif
