#include "search/strong/ordering.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"
#include "movegen/movegen.h"
#include "search/strong/see.h"

namespace {
constexpr int kEscapeBonus = 1 << 20;  // above every history score, below the killers

// The squares of the side to move's pieces that a cheaper enemy piece attacks.
Bitboard threatenedByCheaper(const Position& pos) {
    const int side = pos.side, enemy = side ^ 1;
    const Bitboard heavy = pos.pieces[Rook][side] | pos.pieces[Queen][side];
    const Bitboard pieces = pos.pieces[Knight][side] | pos.pieces[Bishop][side] | heavy;
    Bitboard threatened = pawnAttackSet(pos.pieces[Pawn][enemy], enemy) & pieces;
    const Bitboard occ = occupancy(pos);
    for (Bitboard set = heavy & ~threatened; set; set &= set - 1) {
        const int sq = lowestSquare(set);
        Bitboard cheaper =
            (knightAttacks[sq] & pos.pieces[Knight][enemy]) | (bishopTargets(sq, occ) & pos.pieces[Bishop][enemy]);
        if (pos.pieces[Queen][side] & squareBit[sq]) cheaper |= rookTargets(sq, occ) & pos.pieces[Rook][enemy];
        if (cheaper) threatened |= squareBit[sq];
    }
    return threatened;
}

// The continuation history of the move made `back` plies before ply, by the
// piece-square of the move that follows it; zeros when there is none.
const std::int16_t* continuationRow(const StrongState& st, int ply, int back) {
    static constexpr std::int16_t kNone[kPieceTypeSquares] = {};
    if (ply - back < 0) return kNone;
    const int earlier = st.pieceSquare[ply - back];
    return earlier == kNoPieceSquare ? kNone : st.continuation[back - 1][earlier];
}

// Scores the quiet moves of [k, end) that wait for their score.
void scoreQuietMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, int k, int end) {
    const Bitboard threatened = threatenedByCheaper(pos);
    const std::int16_t* const before1 = continuationRow(st, ply, 1);
    const std::int16_t* const before2 = continuationRow(st, ply, 2);
    const auto& butterfly = st.butterfly[pos.side];
    for (int i = k; i < end; ++i) {
        MoveEntry& entry = stack.moves[i];
        if (entry.score != kUnscoredQuiet) continue;
        const Move m = entry.move;
        const int here = pieceTypeSquareOf(movePiece(m), moveTo(m));
        int score = butterfly[moveFrom(m)][moveTo(m)] + before1[here] + before2[here];
        // A piece that a cheaper one attacks moves first to a square where it is safe.
        if ((threatened & squareBit[moveFrom(m)]) && exchangeHolds(pos, m)) score += kEscapeBonus;
        entry.score = score;
    }
}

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

int captureIndex(const Position& pos, Move m) { return pieceSquareOf(pos.side, movePiece(m), moveTo(m)); }

// A capture or queen promotion is scored by the piece taken and the capture
// history, doubled: the lowest bit marks one whose exchange is still to be
// looked at. Until then it counts among the captures that hold; one that
// takes a piece worth at least its own holds at once.
constexpr bool awaitsExchange(int score) { return score > 2 * kKillerScore && score < kTableMoveScore && (score & 1); }

int captureScore(const Position& pos, const StrongState& st, Move m) {
    const int captured = moveCaptured(m);
    const int order = 8 * pieceValue[captured] + st.captures[captureIndex(pos, m)][captured] / 16;
    return kGoodCaptureScore + 2 * order + (exchangeHoldsAtOnce(m) ? 0 : 1);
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

void addQuietHistory(StrongState& st, const Position& pos, int ply, Move m, int bonus) {
    addHistory(st.butterfly[pos.side][moveFrom(m)][moveTo(m)], bonus);
    const int here = pieceTypeSquareOf(movePiece(m), moveTo(m));
    for (int back = 1; back <= 2; ++back) {
        if (ply - back < 0) break;
        const int earlier = st.pieceSquare[ply - back];
        if (earlier == kNoPieceSquare) continue;
        addHistory(st.continuation[back - 1][earlier][here], bonus);
    }
}
}  // namespace

int quietHistory(const StrongState& st, const Position& pos, Move m, int ply) {
    const int here = pieceTypeSquareOf(movePiece(m), moveTo(m));
    return st.butterfly[pos.side][moveFrom(m)][moveTo(m)] + continuationRow(st, ply, 1)[here] +
           continuationRow(st, ply, 2)[here];
}

PickState scoreStrongMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move tableMove,
                           bool quietsToAdd) {
    const Move killer0 = st.killers[ply][0], killer1 = st.killers[ply][1];
    const int start = stack.plyStart[ply];
    MoveEntry* moves = stack.moves;
    int scoredEnd = start;
    for (int i = start; i < stack.plyStart[ply + 1]; ++i) {
        const Move m = moves[i].move;
        const int captured = moveCaptured(m), promotion = movePromotion(m);
        int score;
        if (m == tableMove) {
            score = kTableMoveScore;
        } else if (promotion && promotion != Queen) {
            score = kUnderPromotionScore + promotion;
        } else if (captured || promotion) {
            score = captureScore(pos, st, m);
        } else if (m == killer0) {
            score = kKillerScore + 1;
        } else if (m == killer1) {
            score = kKillerScore;
        } else {
            moves[i].score = kUnscoredQuiet;
            continue;
        }
        moves[i].score = score;
        std::swap(moves[scoredEnd], moves[i]);
        // The table's move goes first: pickBest then takes it without a look at the others.
        if (score == kTableMoveScore) std::swap(moves[start], moves[scoredEnd]);
        ++scoredEnd;
    }
    return PickState{scoredEnd, quietsToAdd, -1, 0};
}

bool quietMovesNext(const Position& pos, MoveStack& stack, PickState& order, int k, int end) {
    if (order.scoredEnd == kWholeList || (!order.quietsToAdd && order.scoredEnd >= end)) return false;
    if (k >= order.scoredEnd) return true;
    bool looked = false;
    const int best = bestLookedAt(pos, stack.moves, k, order.scoredEnd, &looked);
    if (stack.moves[best].score < kUnscoredQuiet) return true;
    // A capture whose score has just dropped by its look may now tie with one before
    // it: then picking looks again, and takes the first of them.
    if (!looked) {
        order.bestFrom = k;
        order.best = best;
    }
    return false;
}

int addQuietMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, PickState& order, int end,
                  const CheckSquares* checksOnly) {
    const Move killer0 = st.killers[ply][0], killer1 = st.killers[ply][1];
    MoveEntry* const out = stack.moves + end;
    const int newEnd = end + (checksOnly ? generateCheckingQuiets(pos, *checksOnly, out) : generateQuiets(pos, out));
    for (int i = end; i < newEnd; ++i) {
        const Move m = stack.moves[i].move;
        stack.moves[i].score = m == killer0 ? kKillerScore + 1 : m == killer1 ? kKillerScore : kUnscoredQuiet;
    }
    stack.plyStart[ply + 1] = newEnd;
    order.quietsToAdd = false;
    return newEnd;
}

void pickBest(const Position& pos, MoveStack& stack, int ply, const StrongState& st, PickState& order, int k, int end) {
    MoveEntry* moves = stack.moves;
    if (moves[k].score == kTableMoveScore) return;
    if (order.scoredEnd != kWholeList) {
        if (k < order.scoredEnd) {
            const int best = order.bestFrom == k ? order.best : bestLookedAt(pos, moves, k, order.scoredEnd);
            if (moves[best].score > kUnscoredQuiet || (order.scoredEnd >= end && !order.quietsToAdd)) {
                std::swap(moves[k], moves[best]);
                return;
            }
        }
        // Only losing captures and under-promotions are left before them: the quiet moves are
        // next, and the search has added them when they were not generated.
        assert(!order.quietsToAdd);
        scoreQuietMoves(pos, stack, ply, st, k, end);
        order.scoredEnd = kWholeList;
        std::swap(moves[k], moves[bestLookedAt(pos, moves, k, end)]);
        return;
    }
    int best = bestLookedAt(pos, moves, k, end);
    if (moves[best].score == kUnscoredQuiet) {
        // Every move left scores below a killer: the quiet ones get their scores now.
        scoreQuietMoves(pos, stack, ply, st, k, end);
        best = highestScored(moves, k, end);
    }
    std::swap(moves[k], moves[best]);
}

int historyBonus(int depth) { return std::min(2000, 160 * depth); }

void rewardQuiet(StrongState& st, const Position& pos, int ply, Move best, const Move* tried, int triedCount,
                 int bonus) {
    Move* killers = st.killers[ply];
    if (killers[0] != best) {
        killers[1] = killers[0];
        killers[0] = best;
    }
    addQuietHistory(st, pos, ply, best, bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != best) addQuietHistory(st, pos, ply, tried[i], -bonus);
}

void rewardCapture(StrongState& st, const Position& pos, Move best, const Move* tried, int triedCount, int bonus) {
    addHistory(st.captures[captureIndex(pos, best)][moveCaptured(best)], bonus);
    for (int i = 0; i < triedCount; ++i)
        if (tried[i] != best) addHistory(st.captures[captureIndex(pos, tried[i])][moveCaptured(tried[i])], -bonus);
}
