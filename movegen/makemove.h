// Copy-make on a board: make a move with its legality test, take it back by
// restoring the record saved before it, and the search's null move (undone by
// takeBack as well).
#ifndef TORVO_MOVEGEN_MAKEMOVE_H
#define TORVO_MOVEGEN_MAKEMOVE_H

#include "core/position.h"

// Makes m, which must come from a generator's list for the board's position.
// False, with the board untouched, when the move leaves the mover's king
// attacked. The board must have room for one more record.
bool makeMove(Board& b, Move m);
// The key of the position after m (a move of pos's list that makeMove would
// accept), without making it: the search fetches the table's entry early.
HashKey keyAfter(const Position& pos, Move m);
// False when the board keeps no record to take back.
bool takeBack(Board& b);
// Passes the turn (the search's null move).
void makeNullMove(Board& b);

#endif
