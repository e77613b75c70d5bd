// Input that arrives while the engine searches. Every search of the front end
// runs through runSearch, which installs the listener for its kind. Under
// xboard every line that arrives is read at once and its command does what
// its row of the xboard table says for the search at hand: acts at once,
// ends the search, or waits (with the rest of its line) for the main loop.
// Under UCI the UCI handler listens (uci.h). The console reads nothing during
// a search. In every mode the end of input ends the search and the run, as
// "quit" does.
#ifndef TORVO_FRONTEND_PROTOCOL_LISTEN_H
#define TORVO_FRONTEND_PROTOCOL_LISTEN_H

#include "frontend/protocol/commands.h"
#include "search/search.h"

// A search of the game's position with the listener set for activity; its
// result stays readable until the next search.
const SearchResult& runSearch(const SearchLimits& limits, SearchActivity activity);
// Whether an analysis search is running now, and its best move so far.
bool analysisRunning();
Move analysisBestMove();

// What reads input while a search runs: each mode installs its own when it
// is entered (the console at start-up, xboard and UCI when they begin).
using SearchListener = void (*)();
void setSearchListener(SearchListener listener);
// The search's input hook: the installed listener.
void listenDuringSearch();

// A listener for a mode whose words are rows of a table: every whole line
// that has arrived is read at once, and each word does what its row says
// for the search at hand (acts, is ignored, moves now, ends the search, or
// waits with the rest of its line for the main loop).
void listenByTable(const CommandTable& table);
// The console's listener: a person waits for the answer, and only the end of
// input is noticed (it ends the run, as "adios" does).
void listenForEndOfInput();

#endif
