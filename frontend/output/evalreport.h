// The console's "eval" report: the full evaluation of a position, term by term.
#ifndef TORVO_FRONTEND_OUTPUT_EVALREPORT_H
#define TORVO_FRONTEND_OUTPUT_EVALREPORT_H

#include "core/position.h"

void printEvaluation(const Position& pos);

#endif
