// The search: alpha-beta with quiescence below it, iterative deepening on top.
#ifndef TORVO_SEARCH_SEARCH_H
#define TORVO_SEARCH_SEARCH_H

#include "core/types.h"

constexpr int kMateScore = 10000;  // mated at ply p scores p - 10000
constexpr int kMateBound = 9000;   // beyond +-9000 a score is a mate score

int alphaBeta(int alpha, int beta, int depth, bool allowNull);
int quiesce(int alpha, int beta);

// The periodic clock and input check; sets stopSearch when the search must end.
bool timeUp();

// One search of the current position (book first). Leaves the move in
// search.bestMove and returns its score for the side to move.
int think();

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

// A word read during an analysis that ended the search; the main loop hands
// it to the protocol handler as if it had read it itself. Empty when none.
extern char pendingWord[256];
extern bool pendingEndOfInput;

#endif
