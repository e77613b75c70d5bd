// The engine's part of the game: the limits of its searches, its move (from
// the book or a search; played, or a resignation), pondering on the
// opponent's time, the analysis of xboard's analyze mode, and the console's
// one-position test search. Every search of the front end runs through
// runSearch; the protocol in use listens to input during it and may end it.
#ifndef TORVO_FRONTEND_GAME_SEARCHES_H
#define TORVO_FRONTEND_GAME_SEARCHES_H

#include <cstdint>

#include "frontend/output/booklist.h"
#include "search/limits.h"
#include "search/search.h"

// What a search is for: the engine's move, a ponder search, an analysis.
enum class SearchActivity : std::uint8_t { Thinking, Pondering, Analysing };

// A search of the game's position for activity; its result stays readable
// until the next search.
const SearchResult& runSearch(const SearchLimits& limits, SearchActivity activity);
// What the search at hand (or the last one) is for.
SearchActivity searchActivity();
// Whether an analysis search is running now, and its best move so far.
bool analysisRunning();
Move analysisBestMove();
// Input ends the search at hand without a move; nothing more is read during it.
void endSearchByInput();
bool searchEndedByInput();

// The limits of a search of this kind under the current time control.
SearchLimits searchLimitsFor(SearchKind kind);
// A move from the book for the side to move while the game is young, its
// listing printed as `listing` asks; 0 in a Chess960 game (the book's moves
// are standard chess), when there is no book, after four misses in this game, or when the position is not in the book
// or its record does not fit the position (both count as a miss).
Move bookMove(BookListing listing);
// The engine's move for the side to move: the book first, then a search;
// plays and announces it, resigns, or says that there is no legal move. A
// search that was aborted (the game left, the program ending) plays nothing.
void takeEngineTurn();
// Before every word read while the opponent is to move (xboard mode): the
// expected reply becomes the hint, and when permitted the engine thinks on it
// (not while a word that came during the last search waits: inputWaits).
void ponder(bool inputWaits);
// xboard's analyze mode: thinks about the position until input ends it.
void runAnalysis();
// "test": one search of the position with the current settings, not played.
void testSearch();

#endif
