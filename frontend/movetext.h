// Moves as coordinate text: printing, parsing typed moves, the hint.
#ifndef TORVO_FRONTEND_MOVETEXT_H
#define TORVO_FRONTEND_MOVETEXT_H

#include "core/types.h"

// Writes e2e4, e7e8q, or "..." for the move 0, to standard output.
void printMove(Move m);
// Same text into buf (at least 6 bytes); returns buf.
const char* moveText(Move m, char* buf);
// The legal move the word names, or 0; the position is unchanged.
Move parseUserMove(const char* word);
void showHint();

#endif
