// Input that arrives while the engine searches. The front end installs
// listenDuringSearch as the search's input hook. Under xboard: while
// pondering, waiting input stops the search and is left for the main loop;
// while analysing, one word is read and handled at once ("hint", "bk", "."
// keep the search going, anything else ends it); while the engine thinks on
// its own move, "?" makes it move, "quit" ends the program, "." is ignored,
// "time" and "otim" are recorded and any other word waits for the search's
// end. Under UCI the UCI handler listens (uci.h). The console does not listen.
#ifndef TORVO_FRONTEND_LISTEN_H
#define TORVO_FRONTEND_LISTEN_H

void listenDuringSearch();

// The next command word for the main loop: a word that ended an analysis is
// handed on first, then words from input. False at the end of input.
bool nextWord(char* word);
// Whether a word (or the end of input) is already waiting for the main loop.
bool wordPending();
// "quit" came during a search: the program ends when the search has.
bool quitRequested();
// Forgets a kept word and a "quit" (start-up).
void resetListening();

#endif
