// Static evaluation of the global position: the score for the side to move
// (a pawn is 100), the breakdown record evalTerms that the same call fills,
// and the console's "eval" report of that breakdown.
#ifndef TORVO_EVAL_EVAL_H
#define TORVO_EVAL_EVAL_H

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

extern EvalTerms evalTerms;

// Score for the side to move. lazy = 1 skips mobility, blockade and king
// safety in the middle game.
int evaluate(int lazy);

// The console "eval" report.
void printEvaluation();

#endif
