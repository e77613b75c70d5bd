#include "search/strong/movepicker.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "search/strong/ordering.h"
#include "search/strong/see.h"

namespace {
// The first entry of [k, end) with the highest score. Each entry's key is its
// score above and minus its index below: the largest key is the highest score
// and, among equal ones, the first. The even and the odd entries are taken in
// two chains side by side, so that a step does not wait for the one before;
// neither has a branch that the scores decide.
int highestScored(const MoveEntry* moves, int k, int end) {
    const auto key = [moves](int j) { return std::int64_t(moves[j].score) * (std::int64_t(1) << 32) - j; };
    if (k >= end) return end;
    std::int64_t even = key(k), odd = INT64_MIN;
    int j = k + 1;
    for (; j + 1 < end; j += 2) {
        even = std::max(even, key(j + 1));
        odd = std::max(odd, key(j));
    }
    if (j < end) odd = std::max(odd, key(j));
    return int(0u - std::uint32_t(std::uint64_t(std::max(even, odd))));
}

// The first entry of [k, end) with the highest score, once its exchange has
// been looked at: a capture that loses goes down among the losing captures,
// and the search for the best goes on. looked tells whether an exchange was
// looked at (a score changed, so that another look may find another best).
int bestLookedAt(const Position& pos, MoveEntry* moves, int k, int end, bool* looked = nullptr) {
    for (;;) {
        const int best = highestScored(moves, k, end);
        int& score = moves[best].score;
        if (!awaitsExchange(score)) return best;
        if (looked) *looked = true;
        --score;
        if (exchangeAtLeast(pos, moves[best].move, 0)) return best;
        score += kBadCaptureScore - kGoodCaptureScore;
    }
}

int generate(const Position& pos, MoveStack& stack, int ply, PickerMoves moves) {
    switch (moves) {
        case PickerMoves::CheckAnswers: return generateCheckAnswersAt(pos, stack, ply);
        case PickerMoves::All: return generateMovesAt(pos, stack, ply);
        case PickerMoves::CapturesThenQuiets:
        case PickerMoves::Captures: break;
    }
    return generateCapturesAt(pos, stack, ply);
}
}  // namespace

MovePicker::MovePicker(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move first,
                       PickerMoves moves, const CheckSquares* checks)
    : pos_(pos), stack_(stack), st_(st), checks_(checks), ply_(ply) {
    generate(pos, stack, ply, moves);
    k_ = stack.plyStart[ply];
    end_ = stack.plyStart[ply + 1];
    scoredEnd_ = scoreStrongMoves(pos, stack, ply, st, first);
    quietsToAdd_ = moves == PickerMoves::CapturesThenQuiets;
}

void MovePicker::keepOnlyForcing() {
    assert(checks_);
    end_ = keepForcingMoves(*checks_, stack_, k_, end_);
    // The quiet moves still to be generated: only those that check come.
    if (quietsToAdd_) addQuiets(true);
    scoredEnd_ = kWholeList;
}

bool MovePicker::quietsAreNext() {
    if (scoredEnd_ == kWholeList || (!quietsToAdd_ && scoredEnd_ >= end_)) return false;
    if (k_ >= scoredEnd_) return true;
    bool looked = false;
    const int best = bestLookedAt(pos_, stack_.moves, k_, scoredEnd_, &looked);
    if (stack_.moves[best].score < kUnscoredQuiet) return true;
    // A capture whose score has just dropped by its look may now tie with one before
    // it: then picking looks again, and takes the first of them.
    if (!looked) {
        bestFrom_ = k_;
        best_ = best;
    }
    return false;
}

void MovePicker::addQuiets(bool checksOnly) {
    assert(!checksOnly || checks_);
    MoveEntry* const out = stack_.moves + end_;
    const int newEnd = end_ + (checksOnly ? generateCheckingQuiets(pos_, *checks_, out) : generateQuiets(pos_, out));
    scoreNewQuiets(stack_, ply_, st_, end_, newEnd);
    stack_.plyStart[ply_ + 1] = end_ = newEnd;
    quietsToAdd_ = false;
    if (checksOnly) scoredEnd_ = kWholeList;
}

void MovePicker::pickBest() {
    MoveEntry* moves = stack_.moves;
    const int k = k_, end = end_;
    if (moves[k].score == kTableMoveScore) return;
    if (scoredEnd_ != kWholeList) {
        if (k < scoredEnd_) {
            const int best = bestFrom_ == k ? best_ : bestLookedAt(pos_, moves, k, scoredEnd_);
            if (moves[best].score > kUnscoredQuiet || (scoredEnd_ >= end && !quietsToAdd_)) {
                std::swap(moves[k], moves[best]);
                return;
            }
        }
        // Only losing captures and under-promotions are left before them: the quiet moves are
        // next, and next() has added them when they were not generated.
        assert(!quietsToAdd_);
        scoreQuietMoves(pos_, stack_, ply_, st_, k, end);
        scoredEnd_ = kWholeList;
        std::swap(moves[k], moves[bestLookedAt(pos_, moves, k, end)]);
        return;
    }
    int best = bestLookedAt(pos_, moves, k, end);
    if (moves[best].score == kUnscoredQuiet) {
        // Every move left scores below a killer: the quiet ones get their scores now.
        scoreQuietMoves(pos_, stack_, ply_, st_, k, end);
        best = highestScored(moves, k, end);
    }
    std::swap(moves[k], moves[best]);
}
