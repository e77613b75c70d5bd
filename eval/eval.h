// Static evaluation of a position: the score for the side to move (a pawn is
// 100) and the breakdown record that the same call fills (the console's "eval"
// report prints it). Each explorer that evaluates keeps its own
// EvalState: the breakdown of its last call and its pawn-structure cache.
#ifndef TORVO_EVAL_EVAL_H
#define TORVO_EVAL_EVAL_H

#include "core/position.h"
#include "eval/pawncache.h"

// Breakdown of the most recent evaluate() call; each pair is indexed by colour.
struct EvalTerms {
    int pcsq[2];
    int pawnStructure[2];
    int openFiles[2];
    int centralBlockade[2];
    int kingSafety[2];
    int tropism[2];
    int mobility[2];
    int total;  // White's view, before tempo and side to move
};

struct EvalState {
    EvalTerms terms;  // the breakdown of the last evaluate call
    PawnCache pawns;
};

// Score for pos's side to move. lazy skips mobility, blockade and king
// safety in the middle game.
int evaluate(const Position& pos, EvalState& state, bool lazy);

#endif
