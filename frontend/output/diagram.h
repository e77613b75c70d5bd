// The console's board diagram ("t"), with the side to move, castling rights,
// en passant square, counters and key below it.
#ifndef TORVO_FRONTEND_OUTPUT_DIAGRAM_H
#define TORVO_FRONTEND_OUTPUT_DIAGRAM_H

#include "core/position.h"

void showBoard(const Position& pos);

#endif
