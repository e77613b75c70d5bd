// "Is this move legal here": every question of that kind is answered by
// generating the pseudo-legal moves and making and taking back the candidate.
#ifndef TORVO_MOVEGEN_LEGAL_H
#define TORVO_MOVEGEN_LEGAL_H

#include "core/types.h"

// Whether m, a move from a generator's list for this position, is legal.
bool isLegal(Move m);
// Whether m is one of the moves generated here and legal.
bool isLegalHere(Move m);
// The first generated move from `from` to `to` with that promotion piece (0
// for none) when it is legal; 0 when there is none or it is illegal. The
// moving piece and the captured field are not compared.
Move findLegalMove(int from, int to, int promotion);
// The legal moves of the side to move, counted up to `enough`, with the move
// list of level p as scratch space.
int countLegalMoves(int p, int enough = kMaxMovesPerPly);
// The first legal move in generation order, among the `count` moves of
// `allowed` when that is given; 0 when there is none.
Move firstLegalMove(const Move* allowed = nullptr, int count = 0);

#endif
