// Moves typed at the console or sent by a GUI, matched against the legal
// moves of the position, and the hint that names the expected reply.
#ifndef TORVO_FRONTEND_USERMOVE_H
#define TORVO_FRONTEND_USERMOVE_H

#include "core/types.h"

// The legal move the word names in the game's position, or 0.
Move parseUserMove(const char* word);
// "Hint: " and the expected reply, when there is one.
void showHint();

#endif
