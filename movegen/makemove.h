// Copy-make: make a move with its legality test, take it back, null move.
#ifndef TORVO_MOVEGEN_MAKEMOVE_H
#define TORVO_MOVEGEN_MAKEMOVE_H

#include "core/types.h"

// False, with the position untouched, when the move leaves the mover's king attacked.
bool makeMove(Move m);
// False when there is nothing to take back.
bool takeBack();
// Passes the turn (the search's null move); undone by takeBack.
void makeNullMove();

#endif
