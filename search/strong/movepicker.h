// The strong search's move picker: it generates a node's moves and hands them
// out one at a time, best first by the ordering's scores (ordering.h), in
// these stages:
//  1. the table's move (at the root, the last iteration's best move);
//  2. the captures and queen promotions that hold (their exchanges looked at
//     only when they are reached; one that loses goes down to stage 5);
//  3. the killers;
//  4. the quiet moves, scored by their histories only once they are reached,
//     and with CapturesThenQuiets generated only then;
//  5. the captures that lose material, then the under-promotions.
// When the quiet moves are next, the node may prune them: the picker then
// keeps of the rest only the forcing moves (captures, promotions and quiet
// moves that check directly), and generates no other quiet move.
#ifndef TORVO_SEARCH_STRONG_MOVEPICKER_H
#define TORVO_SEARCH_STRONG_MOVEPICKER_H

#include "core/position.h"
#include "movegen/movelist.h"
#include "search/strong/checks.h"
#include "search/strong/state.h"

// Which moves the picker generates.
enum class PickerMoves {
    All,                 // every move at once
    CapturesThenQuiets,  // the captures and promotions, the quiet moves when they are next
    Captures,            // the captures and promotions alone (quiescence)
    CheckAnswers,        // the moves that may answer a check
};

class MovePicker {
  public:
    // Generates level ply of the stack for pos and scores it, first first (when
    // it is among the moves). checks (of pos) is needed when the node may prune
    // the quiet moves; the picker keeps the pointer.
    MovePicker(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move first, PickerMoves moves,
               const CheckSquares* checks);

    // The next move, 0 when there is none left. When the quiet moves are next
    // (before they are scored, or generated), quietsPruned() tells whether the
    // node prunes them (see keepOnlyForcing).
    template <class QuietsPruned>
    Move next(const QuietsPruned& quietsPruned);
    // The next move, with every quiet move kept. The picker looks ahead for the
    // quiet moves only when it still has to generate them: the look ahead may
    // break a tie between two captures another way, and quiescence, which
    // calls this, has always picked without it.
    Move next() {
        if (quietsToAdd_ && quietsAreNext()) addQuiets(false);
        return pick();
    }

    // The ordering score of the move next() returned last.
    int lastScore() const { return stack_.moves[k_ - 1].score; }

    // Drops every move still to come but the captures, promotions and quiet
    // moves that check directly (their order is kept); of the quiet moves not
    // generated yet, only those that check directly are generated.
    void keepOnlyForcing();

    // The moves still to come, in no particular order.
    const MoveEntry* restBegin() const { return stack_.moves + k_; }
    const MoveEntry* restEnd() const { return stack_.moves + end_; }

  private:
    // The moves of [k_, scoredEnd_) have their scores (stages 1 to 3 and what
    // has gone down to stage 5); the quiet moves wait after them for theirs,
    // or, when quietsToAdd_, are not generated yet. Once the quiet moves have
    // their scores, or the rest has been cut down, scoredEnd_ is kWholeList and
    // picking looks at the whole rest.
    static constexpr int kWholeList = -1;

    // Whether the next move would be one of the quiet moves still waiting for
    // their scores (or not generated yet). The captures ahead of them have their
    // exchanges looked at on the way.
    bool quietsAreNext();
    // Generates the quiet moves after the list's end (only those that check
    // directly when checksOnly, the rest being pruned).
    void addQuiets(bool checksOnly);
    // The best move left (0 when none is), by pickBest.
    Move pick() {
        if (k_ >= end_) return 0;
        pickBest();
        return stack_.moves[k_++].move;
    }
    // Swaps the highest-scored move of [k_, end_) into k_ (scoring the waiting
    // quiet moves first when they are what is left).
    void pickBest();

    const Position& pos_;
    MoveStack& stack_;
    const StrongState& st_;
    const CheckSquares* const checks_;
    const int ply_;
    int k_;  // the next move's index
    int end_;
    int scoredEnd_;
    bool quietsToAdd_;
    // The best of the scored moves from bestFrom_ on, when quietsAreNext found it
    // without looking at an exchange (pickBest then takes it without a second
    // search of the list); bestFrom_ is -1 otherwise.
    int bestFrom_ = -1;
    int best_ = 0;
};

template <class QuietsPruned>
Move MovePicker::next(const QuietsPruned& quietsPruned) {
    if (quietsAreNext()) {
        // The quiet moves are cut down before they are scored when none of them
        // would be searched, and before they are generated when they are still to come.
        const bool pruned = quietsPruned();
        if (quietsToAdd_)
            addQuiets(pruned);
        else if (pruned)
            keepOnlyForcing();
    }
    return pick();
}

#endif
