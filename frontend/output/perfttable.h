// The console's "perft" table: the counts of depths 1 to 5 of a position, each
// with the time so far, and the speed over all of them.
#ifndef TORVO_FRONTEND_OUTPUT_PERFTTABLE_H
#define TORVO_FRONTEND_OUTPUT_PERFTTABLE_H

#include "core/position.h"

void printPerftTable(const Position& pos);

#endif
