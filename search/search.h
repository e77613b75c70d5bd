// The search: iterative deepening (think) over a fail-hard alpha-beta search
// with a quiescence search below it. It works on the global position, reads
// the limits the front end gives it, and learns about waiting input only
// through the hook the front end installs.
#ifndef TORVO_SEARCH_SEARCH_H
#define TORVO_SEARCH_SEARCH_H

#include "core/types.h"
#include "search/limits.h"

constexpr int kMateScore = 10000;  // mated at ply p scores p - 10000
constexpr int kMateBound = 9000;   // beyond +-9000 a score is a mate score

// One search of the current position within the limits. Leaves the move in
// search.bestMove (0 when none) and returns the score of the last completed
// root search for the side to move.
int think(const SearchLimits& limits);

int alphaBeta(int alpha, int beta, int depth, bool allowNull);
int quiesce(int alpha, int beta);

// The periodic check, every 1024 nodes: the clock, then the input hook. True
// when the search must end.
bool timeUp();
// Ends the running search as soon as it has a searched move (its first
// iteration complete): think returns what it has.
void requestStop();
// Ends the running search at once, whatever it has: its result is not wanted
// (the program ends, the game is left, a ponder search's input came).
void abortSearch();
// Whether the last search ended by abortSearch.
bool searchAborted();
// The first move of the running search's principal variation (0 when none yet).
Move searchBestSoFar();
// A ponder search becomes the engine's own: from now on it has budgetMs.
void startClock(std::int64_t budgetMs);
// Called by every periodic check that the clock did not stop: the front end
// looks at waiting input there and may call requestStop. nullptr for none.
using InputHook = void (*)();
void setInputHook(InputHook hook);

// The root window of one depth; a failing bound is widened by 80, the other
// moves 30 the same way, and a second failure on one side opens it fully.
struct AspirationWindow {
    int alpha, beta;
    bool failedLow, failedHigh;
};
AspirationWindow windowAround(int score);
void widenAfterFailLow(AspirationWindow& w);
void widenAfterFailHigh(AspirationWindow& w);

// Null-move depth for extended depth w.
constexpr int nullMoveDepth(int w) { return w - 3 - (w - 3) / 4; }

#endif
