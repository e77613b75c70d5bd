// Input that arrives while the engine searches. Every search of the front end
// runs through runSearch, which installs the listener for its kind. Under
// xboard every line that arrives is read at once and its command does what
// its row of the xboard table says for the search at hand: acts at once,
// ends the search, or waits (with the rest of its line) for the main loop.
// Under UCI the UCI handler listens (uci.h). The console reads nothing during
// a search. In every mode the end of input ends the search and the run, as
// "quit" does.
#ifndef TORVO_FRONTEND_LISTEN_H
#define TORVO_FRONTEND_LISTEN_H

#include "frontend/commands.h"
#include "search/search.h"

// A search of the game's position with the listener set for activity; its
// result stays readable until the next search.
const SearchResult& runSearch(const SearchLimits& limits, SearchActivity activity);
// Whether an analysis search is running now, and its best move so far.
bool analysisRunning();
Move analysisBestMove();

// The search's input hook.
void listenDuringSearch();

#endif
