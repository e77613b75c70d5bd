// Copy-make: make a move with its legality test, take it back, null move.
#ifndef TORVO_MOVEGEN_MAKEMOVE_H
#define TORVO_MOVEGEN_MAKEMOVE_H

#include "core/types.h"

// False, with the position untouched, when the move leaves the mover's king attacked.
bool makeMove(Move m);
// False when there is nothing to take back.
bool takeBack();
// The number of legal moves of the side to move: every move the full
// generator lists for level p is made and taken back.
int countLegalMoves(int p);
// Passes the turn (the search's null move); undone by takeBack.
void makeNullMove();

#endif
