// The engine's part of the game: the limits of its searches, its move (from
// the book or a search; played, or a resignation), pondering on the
// opponent's time, the analysis of xboard's analyze mode, and the console's
// one-position test search.
#ifndef TORVO_FRONTEND_GAME_SEARCHES_H
#define TORVO_FRONTEND_GAME_SEARCHES_H

#include "frontend/output/booklist.h"
#include "search/limits.h"

// The limits of a search of this kind under the current time control and mode.
SearchLimits searchLimitsFor(SearchKind kind);
// A move from the book for the side to move while the game is young, its
// listing printed as `listing` asks; 0 when there is no book, after four
// misses in this game, or when the position is not in the book or its record
// does not fit the position (both count as a miss).
Move bookMove(BookListing listing);
// The engine's move for the side to move: the book first, then a search;
// plays and announces it, resigns, or says that there is no legal move. A
// search that was aborted (the game left, the program ending) plays nothing.
void takeEngineTurn();
// Before every word read while the opponent is to move (xboard mode): the
// expected reply becomes the hint, and when permitted the engine thinks on it.
void ponder();
// xboard's analyze mode: thinks about the position until input ends it.
void analyse();
// "test": one search of the position with the current settings, not played.
void testSearch();

#endif
