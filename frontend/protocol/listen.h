// The listeners of the protocols whose words are rows of a table, for input
// that arrives while the engine searches (the game runs every search through
// runSearch, frontend/game/searches.h). Under xboard every line that arrives
// is read at once and its command does what its row of the xboard table says
// for the search at hand: acts at once, ends the search, or waits (with the
// rest of its line) for the main loop. The console reads nothing during a
// search. Under UCI the UCI handler listens (uci.cpp). In every protocol the
// end of input ends the search and the run, as "quit" does.
#ifndef TORVO_FRONTEND_PROTOCOL_LISTEN_H
#define TORVO_FRONTEND_PROTOCOL_LISTEN_H

#include "frontend/protocol/commands.h"
#include "frontend/protocol/waitinglines.h"

// Every whole line that has arrived is read at once, and each word does what
// its row says for the search at hand (acts, is ignored, moves now, ends the
// search, or waits with the rest of its line among the waiting lines).
void listenByTable(const CommandTable& table, WaitingLines& waiting);
// The console's listener: a person waits for the answer, and only the end of
// input is noticed (it ends the run, as "adios" does).
void listenForEndOfInput();

#endif
