// Moves typed at the console or sent by a GUI, in coordinates, matched
// against the legal moves of a position.
#ifndef TORVO_FRONTEND_GAME_USERMOVE_H
#define TORVO_FRONTEND_GAME_USERMOVE_H

#include "core/position.h"

// The legal move of pos that the word names, or 0. In a Chess960 position a
// castling is also named by the king's target square, by the king taking its
// own rook (e1h1) and, as xboard sends it, by its wing: O-O or O-O-O (0-0,
// 0-0-0).
Move parseUserMove(const Position& pos, const char* word);

#endif
