// What one search may do, filled by the front end before every search and only
// read by the search: the time budget, the depth and node limits, the root
// moves it may choose from, what kind of search it is, and how it reports its
// thinking. While a search runs the front end may start its clock (a ponder
// search that becomes the engine's own) through search.h.
#ifndef TORVO_SEARCH_LIMITS_H
#define TORVO_SEARCH_LIMITS_H

#include <cstdint>

#include "core/types.h"

enum class SearchKind : std::uint8_t {
    Move,      // find the engine's move
    Ponder,    // think on the opponent's time; the result is not played
    Analysis,  // think about a position for a GUI
};

enum class ThinkingOutput : std::uint8_t {
    Console,   // the thinking table, and the statistics block when asked for
    Protocol,  // xboard thinking lines, flushed one by one
    Uci,       // UCI "info" lines, flushed one by one
    Silent,    // nothing (xboard's "nopost")
};

// A time budget that no search reaches.
constexpr std::int64_t kNoTimeLimit = INT64_MAX;

struct SearchLimits {
    // Milliseconds from the start after which the search ends (once its first
    // iteration is complete), or kNoTimeLimit.
    std::int64_t timeBudgetMs;
    int maxDepth;    // deepest iteration, 1..kMaxPly
    SearchKind kind;
    ThinkingOutput output;
    bool statistics;  // console output only: the statistics block after the search
    Move ponderMove;  // shown in xboard lines while pondering
    std::uint64_t nodeLimit = 0;     // the search ends when it has counted this many nodes; 0: none
    const Move* rootMoves = nullptr;  // when given, only these moves are searched at the root
    int rootMoveCount = 0;
};

#endif
