// Move ordering, owned by the search: the scores of a generated list from the
// killers and history the search keeps, the first-move mark for the principal
// variation, hash and internal-deepening moves, and the pick of the best
// remaining move. The list is never sorted as a whole.
#ifndef TORVO_SEARCH_ORDERING_H
#define TORVO_SEARCH_ORDERING_H

#include "core/position.h"
#include "movegen/movelist.h"

extern const int captureOrderValue[8];

// The highest history score: far below the int range even with the capture
// and promotion bonuses of the ordering added to it.
constexpr int kHistoryLimit = 1 << 28;

// What a search learns about its moves: per from-to pair the sum of the
// depths at which the move raised alpha, and per ply the two quiet moves that
// last reached beta there.
struct MoveOrder {
    int history[64][64];
    Move killers[kMaxPly][2];
};

// Rewards the move from-to that raised alpha with bonus (at most kMaxPly + 1).
// A score that would pass kHistoryLimit first halves the whole table, so the
// order between moves survives an analysis of any length without overflow.
void raiseHistory(MoveOrder& order, int from, int to, int bonus);

// Scores the moves of level ply of the stack (generated in pos) with the
// killers of that ply. Captures of more valuable pieces come first (by the
// cheaper attacker among equal victims), then the killers, queen promotions,
// quiet moves by history, and last the under-promotions and the captures that
// hand a piece to a defending pawn.
void scoreMoves(const Position& pos, MoveStack& stack, int ply, const MoveOrder& order);
// Gives m the score `score` when it is in level p's list; false when it is not.
bool markMove(MoveStack& stack, int p, Move m, int score);
// Swaps the highest-scored entry of [k, end) into k; a later entry wins only
// with a strictly higher score, and with all scores negative k stays.
void selectBest(MoveStack& stack, int k, int end);

#endif
