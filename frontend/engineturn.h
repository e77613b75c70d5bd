// The engine's part of the game: the limits of its searches, its move (from
// the book or a search; played, or a resignation), and pondering on the
// opponent's time.
#ifndef TORVO_FRONTEND_ENGINETURN_H
#define TORVO_FRONTEND_ENGINETURN_H

#include "search/limits.h"

// The limits of a search of this kind under the current time control and mode.
SearchLimits searchLimitsFor(SearchKind kind);
// The engine's move for the side to move: the book first, then a search;
// plays and announces it, resigns, or says that there is no legal move.
void playEngineMove();
// Before every word read while the opponent is to move (xboard mode): the
// expected reply becomes the hint, and when permitted the engine thinks on it.
void ponder();

#endif
