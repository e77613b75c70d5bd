// Input that arrives while the engine searches. The front end installs
// listenDuringSearch as the search's input hook: while pondering, waiting
// input stops the search and is left for the main loop; while analysing, one
// word is read and handled at once ("hint", "bk", "." keep the search going,
// anything else ends it).
#ifndef TORVO_FRONTEND_LISTEN_H
#define TORVO_FRONTEND_LISTEN_H

void listenDuringSearch();

// The next command word for the main loop: a word that ended an analysis is
// handed on first, then words from input. False at the end of input.
bool nextWord(char* word);
// Whether a word (or the end of input) is already waiting for the main loop.
bool wordPending();
// Forgets a word kept from an analysis (start-up).
void resetListening();

#endif
