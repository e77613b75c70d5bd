// A move written as the protocols and the console write it: coordinates.
#ifndef TORVO_FRONTEND_OUTPUT_MOVETEXT_H
#define TORVO_FRONTEND_OUTPUT_MOVETEXT_H

#include "core/types.h"

// Writes the text of m to standard output.
void printMove(Move m);

#endif
