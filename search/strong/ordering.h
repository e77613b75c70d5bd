// The strong search's move ordering scores: the table's move first, then
// captures and queen promotions that do not lose material (by the piece taken
// and the capture history), the killers, the quiet moves by their histories,
// the captures that lose material and last the under-promotions (a quiet move
// that takes an attacked piece to safety comes before the other quiet moves);
// and the history updates after a node. The move picker (movepicker.h) hands
// the moves out in the order of these scores.
#ifndef TORVO_SEARCH_STRONG_ORDERING_H
#define TORVO_SEARCH_STRONG_ORDERING_H

#include "core/position.h"
#include "movegen/movelist.h"
#include "search/strong/state.h"

constexpr int kTableMoveScore = 1 << 30;
constexpr int kGoodCaptureScore = 1 << 26;
constexpr int kKillerScore = 1 << 24;
constexpr int kBadCaptureScore = -(1 << 26);
constexpr int kUnderPromotionScore = -(1 << 28);
// A quiet move not scored yet: above every quiet and losing capture score, below the killers.
constexpr int kUnscoredQuiet = kKillerScore - 1;

// A capture or queen promotion is scored by the piece taken and the capture
// history, doubled: the lowest bit marks one whose exchange is still to be
// looked at. Until then it counts among the captures that hold; one that
// takes a piece worth at least its own holds at once. When the look finds it
// losing, its score goes down by kGoodCaptureScore - kBadCaptureScore.
constexpr bool awaitsExchange(int score) { return score > 2 * kKillerScore && score < kTableMoveScore && (score & 1); }

// Whether a move's score (once its exchange has been looked at) puts it below
// the captures that hold: a losing capture, a quiet move or an under-promotion.
constexpr bool belowGoodCaptures(int score) { return score < kGoodCaptureScore / 2; }

// The history of a quiet move at ply: from-to plus the continuations.
int quietHistory(const StrongState& st, const Position& pos, Move m, int ply);

// Scores level ply of the stack (moves generated in pos) and moves the scored
// ones (the table's move, the captures and promotions, the killers) ahead of
// the others, the table's move (when one of them) first; returns the end of
// the scored ones. The quiet moves other than the killers wait with
// kUnscoredQuiet for their score (scoreQuietMoves): many nodes end before.
int scoreStrongMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move tableMove);

// Quiet moves just generated into [from, end) of level ply: the killers get
// their scores, the others wait with kUnscoredQuiet.
void scoreNewQuiets(MoveStack& stack, int ply, const StrongState& st, int from, int end);

// Scores the quiet moves of [k, end) that wait for their score.
void scoreQuietMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, int k, int end);

// The bonus of a move that reached beta at depth (the malus is its negative).
int historyBonus(int depth);

// After a quiet move reached beta at ply: it becomes the first killer and
// gains the bonus, the quiet moves tried before it lose it.
void rewardQuiet(StrongState& st, const Position& pos, int ply, Move best, const Move* tried, int triedCount,
                 int bonus);
// The capture history: the capture that reached beta gains, the others tried lose.
void rewardCapture(StrongState& st, const Position& pos, Move best, const Move* tried, int triedCount, int bonus);

#endif
