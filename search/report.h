// What a search tells while it runs, for the front end to show in its own
// words: every completed iteration, every fail high at the root worth showing,
// and the end. The front end gives each search a reporter
// (Search::setReporter); the search never prints.
#ifndef TORVO_SEARCH_REPORT_H
#define TORVO_SEARCH_REPORT_H

#include <cstdint>

#include "core/position.h"
#include "core/types.h"
#include "search/limits.h"

// What a reported score is: the score of its line, or only a bound on it (a
// root move that failed high is at least as good, a root that failed low at
// most as good).
enum class ScoreBound : std::uint8_t { Exact, Lower, Upper };

// One iteration (or one fail high or fail low within it).
struct IterationReport {
    int depth;
    int selDepth;  // the deepest ply any node reached
    int score;     // for the side to move
    ScoreBound bound;
    std::int64_t elapsedMs;
    std::uint64_t nodes;
    const Move* pv;  // the principal variation (pvLength moves)
    int pvLength;
    float branchingFactor;  // 0 when there is none yet
    SearchKind kind;
    Move ponderMove;  // the move a ponder search thinks after
    int hashFull;     // per mille of the table holding entries of this search
    // A fail high: the root move that reached beta, and whether it is not the first of this depth.
    Move cutoffMove;
    bool repeated;
    // With several lines: which one this is (1 is the best) and how many there are.
    int line;
    int lines;
    const Position* root;  // the position searched (after a ponder search's move)
};

// The root move the search has just begun, for a GUI's progress display;
// told at most a few times a second, and not in the first second.
struct CurrentMoveReport {
    int depth;
    Move move;
    int number;  // 1 for the first root move of this depth
    std::int64_t elapsedMs;
};

struct SearchResult;

class SearchReporter {
  public:
    virtual ~SearchReporter() = default;
    virtual void started(const SearchLimits&) {}
    virtual void iteration(const IterationReport&) {}
    virtual void failHigh(const IterationReport&) {}
    virtual void failLow(const IterationReport&) {}
    virtual void currentMove(const CurrentMoveReport&) {}
    virtual void finished(const SearchResult&) {}
};

#endif
