// The strong search's move ordering: the table's move first, then captures
// and queen promotions that do not lose material (by the piece taken and the
// capture history), the killers, the quiet moves by their histories, the
// captures that lose material and last the under-promotions (a quiet
// move that takes an attacked piece to safety comes before the other quiet moves); and the history
// updates after a node.
#ifndef TORVO_SEARCH_STRONG_ORDERING_H
#define TORVO_SEARCH_STRONG_ORDERING_H

#include "core/position.h"
#include "movegen/movelist.h"
#include "search/strong/checks.h"
#include "search/strong/state.h"

constexpr int kTableMoveScore = 1 << 30;
constexpr int kGoodCaptureScore = 1 << 26;
constexpr int kKillerScore = 1 << 24;
constexpr int kBadCaptureScore = -(1 << 26);
constexpr int kUnderPromotionScore = -(1 << 28);
// A quiet move not scored yet: above every quiet and losing capture score, below the killers.
constexpr int kUnscoredQuiet = kKillerScore - 1;

// The history of a quiet move at ply: from-to plus the continuations.
int quietHistory(const StrongState& st, const Position& pos, Move m, int ply);

// How far a node's list has got while its moves are handed out.
// - The moves scored at once (the table's move, the captures and promotions,
//   the killers) stand first, up to scoredEnd: picking looks at them alone
//   until the quiet moves are next.
// - The quiet moves wait after them for their scores, or, when quietsToAdd,
//   are not generated yet: the search adds them (addQuietMoves) when they are next.
// - Once the quiet moves have their scores, or the rest of the list has been
//   cut down, scoredEnd is kWholeList and picking looks at the whole rest.
// A capture waits for the look at its exchange until picking reaches it; one
// that loses material then goes down among the losing captures.
constexpr int kWholeList = -1;
struct PickState {
    int scoredEnd;
    bool quietsToAdd;
    // The best of the scored moves from bestFrom on, when quietMovesNext found it
    // without looking at an exchange (pickBest then takes it without a second
    // search of the list); bestFrom is -1 otherwise.
    int bestFrom = -1;
    int best = 0;
};

// Scores level ply of the stack (moves generated in pos); the table's move
// (when one of them) comes first. The quiet moves other than the killers
// wait for their score until pickBest reaches them: many nodes end before.
// quietsToAdd: the list holds the captures and promotions only so far.
PickState scoreStrongMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move tableMove,
                           bool quietsToAdd = false);

// Whether the next move pickBest hands out at k (of a list ending at end)
// would be one of the quiet moves still waiting for their scores (or not
// generated yet): the search may cut them down before they are scored. The
// captures ahead of them have their exchanges looked at on the way.
bool quietMovesNext(const Position& pos, MoveStack& stack, PickState& order, int k, int end);

// Generates the quiet moves of pos after the list's end (the killers among
// them get their scores) and returns the new end. With checksOnly, only those
// that check directly (for a node whose other quiet moves are pruned).
int addQuietMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, PickState& order, int end,
                  const CheckSquares* checksOnly = nullptr);

// Swaps the highest-scored entry of [k, end) into k (scoring the waiting
// quiet moves first when they are what is left).
void pickBest(const Position& pos, MoveStack& stack, int ply, const StrongState& st, PickState& order, int k, int end);

// The bonus of a move that reached beta at depth (the malus is its negative).
int historyBonus(int depth);

// After a quiet move reached beta at ply: it becomes the first killer and
// gains the bonus, the quiet moves tried before it lose it.
void rewardQuiet(StrongState& st, const Position& pos, int ply, Move best, const Move* tried, int triedCount,
                 int bonus);
// The capture history: the capture that reached beta gains, the others tried lose.
void rewardCapture(StrongState& st, const Position& pos, Move best, const Move* tried, int triedCount, int bonus);

#endif
