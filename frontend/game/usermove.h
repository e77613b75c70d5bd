// Moves typed at the console or sent by a GUI, in coordinates, matched
// against the legal moves of a position.
#ifndef TORVO_FRONTEND_GAME_USERMOVE_H
#define TORVO_FRONTEND_GAME_USERMOVE_H

#include "core/position.h"

// The legal move of pos that the word names, or 0.
Move parseUserMove(const Position& pos, const char* word);

#endif
