// Copy-make on the global position: make a move with its legality test, take
// it back by restoring the record saved in the game history, and the search's
// null move (undone by takeBack as well).
#ifndef TORVO_MOVEGEN_MAKEMOVE_H
#define TORVO_MOVEGEN_MAKEMOVE_H

#include "core/types.h"

// Makes m, which must come from a generator's list for this position. False,
// with the position untouched, when the move leaves the mover's king attacked.
bool makeMove(Move m);
// False when there is nothing to take back.
bool takeBack();
// Passes the turn (the search's null move).
void makeNullMove();

#endif
