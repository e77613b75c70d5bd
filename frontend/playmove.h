// A move typed at the console or sent by a GUI.
#ifndef TORVO_FRONTEND_PLAYMOVE_H
#define TORVO_FRONTEND_PLAYMOVE_H

// Makes the move the word names when it is legal, the game is running and
// the history has room; false otherwise.
bool playUserMove(const char* word);

#endif
