// A move written as the protocols and the console write it: coordinates.
#ifndef TORVO_FRONTEND_OUTPUT_MOVETEXT_H
#define TORVO_FRONTEND_OUTPUT_MOVETEXT_H

#include "core/types.h"

// Writes the text of m to standard output.
void printMove(Move m);
// Writes m as xboard reads the moves of an engine: coordinates, but a Chess960
// castling by its wing, O-O or O-O-O (the form every xboard version reads in
// its variant fischerandom; a standard castling stays e1g1).
void printXboardMove(Move m);

#endif
