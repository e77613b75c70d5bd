// The one door from the game analysis to the search: a searcher owns what its
// searches need (a transposition table of its own size, which a new game
// empties) and answers one position at a time with the best move, the score
// and the lines the search found.
#ifndef TORVO_TOOLS_SEARCHER_H
#define TORVO_TOOLS_SEARCHER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "core/position.h"

struct Network;

struct AnalysisLimits {
    int depth = 0;                // deepest iteration; 0: no limit of its own
    std::uint64_t nodes = 0;      // 0: none
    std::uint64_t softNodes = 0;  // no iteration begins after this many nodes; 0: none
    std::int64_t movetimeMs = 0;  // 0: none
    int threads = 1;              // threads of each search
    int multiPv = 1;
    int hashMiB = 16;
    bool strong = false;  // the strong search instead of the classic one
    // The strong search evaluates with this network (held by the caller
    // through every search) instead of its linear evaluation; none: linear.
    const Network* network = nullptr;
};

// The extra plies of a search with more effort under a depth limit.
constexpr int kDeeperLookPlies = 2;

struct AnalysedLine {
    int score;  // for the side to move
    std::vector<Move> pv;
};

struct PositionAnalysis {
    Move best = 0;
    int score = 0;  // for the side to move; mated at ply p scores p - 10000
    int depth = 0;
    std::uint64_t nodes = 0;
    std::vector<Move> pv;
    std::vector<AnalysedLine> lines;  // with several lines: the best first
    bool ended = false;               // mate or stalemate on the board: no search
};

class PositionSearcher {
  public:
    // False from ready() when no table of the size could be had.
    explicit PositionSearcher(const AnalysisLimits& limits);
    ~PositionSearcher();
    PositionSearcher(const PositionSearcher&) = delete;
    PositionSearcher& operator=(const PositionSearcher&) = delete;

    bool ready() const;
    // Forgets everything learnt so far: every game starts alike, whoever searched before it.
    void newGame();
    // A search of the board's position (its records give repetitions); an
    // effort above 1 searches that many times the nodes or time of the
    // limits, or kDeeperLookPlies deeper with a depth limit.
    PositionAnalysis search(const Board& board, int effort = 1);

    // Whether several searchers can search at once in one process (each has
    // its own search and table).
    static bool parallel();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

#endif
