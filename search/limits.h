// What one search may do, filled by the front end before every search and only
// read by the search: the time budget, the depth and node limits, the root
// moves it may choose from, and what kind of search it is. While a search runs
// the front end may start its clock (a ponder search that becomes the engine's
// own) through search.h. Every time is in milliseconds.
#ifndef TORVO_SEARCH_LIMITS_H
#define TORVO_SEARCH_LIMITS_H

#include <cstdint>

#include "core/types.h"

// Which search looks for the move: the classic one, or the strong one of
// search/strong/ (its own pruning, reductions, ordering and time use).
struct Network;

enum class SearchMethod : std::uint8_t { Classic, Strong };

enum class SearchKind : std::uint8_t {
    Move,      // find the engine's move
    Ponder,    // think on the opponent's time; the result is not played
    Analysis,  // think about a position for a GUI
};

// A time budget that no search reaches.
constexpr std::int64_t kNoTimeLimit = INT64_MAX;
// A budget that the console's and xboard's time rules or the benchmark set is
// given to the search this much short, so that the search has answered
// before the budget is used up.
constexpr std::int64_t kBudgetMarginMs = 10;

struct SearchLimits {
    // Milliseconds from the start after which the search ends (once its first
    // iteration is complete), or kNoTimeLimit.
    std::int64_t timeBudgetMs = kNoTimeLimit;
    int maxDepth = kMaxPly;  // deepest iteration, 1..kMaxPly
    SearchKind kind = SearchKind::Move;
    // A ponder search thinks on the position after this move, when it is not 0.
    Move ponderMove = 0;
    std::uint64_t nodeLimit = 0;  // the search ends when it has counted this many nodes; 0: none
    // No new iteration begins once the completed ones have counted this many
    // nodes (nodeLimit stays the hard cap); 0: none.
    std::uint64_t softNodeLimit = 0;
    // When rootMoveCount is not 0, only these moves are searched at the root.
    // They are held here, so that they live as long as every copy of the
    // limits does (the helpers of a search finish after its move went out).
    Move rootMoves[kMaxMovesPerPly] = {};
    int rootMoveCount = 0;
    int threads = 1;  // threads that search together (1: the search alone)
    int multiPv = 1;  // the best this many root moves, each with its own line and score
    // Play like a player of this rating (kMinElo..kMaxElo); 0: full strength.
    int elo = 0;
    SearchMethod method = SearchMethod::Classic;
    // Under a clock (not a fixed time per move): the time the strong search
    // aims at, from the start (or a ponder hit). It ends sooner when its move
    // is settled and later, up to timeBudgetMs, when it is not; kNoTimeLimit:
    // the budget is used in full.
    std::int64_t optimumMs = kNoTimeLimit;
    // The strong search evaluates with this network instead of its linear
    // evaluation (nullptr: the linear one). It must outlive the search's helpers.
    const Network* network = nullptr;
};

// Adds m to the root moves the limits allow (once; a list that is full takes no more).
inline void allowRootMove(SearchLimits& limits, Move m) {
    for (int i = 0; i < limits.rootMoveCount; ++i)
        if (limits.rootMoves[i] == m) return;
    if (limits.rootMoveCount < kMaxMovesPerPly) limits.rootMoves[limits.rootMoveCount++] = m;
}

// The strength scale a limited search can play at.
constexpr int kMinElo = 800;
constexpr int kMaxElo = 2400;
// The most lines and threads a search takes.
constexpr int kMaxMultiPv = 64;
constexpr int kMaxThreads = 256;

#endif
