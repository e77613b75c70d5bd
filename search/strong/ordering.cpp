#include "search/strong/ordering.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"
#include "search/strong/see.h"

namespace {
constexpr int kEscapeBonus = 1 << 20;  // above every history score, below the killers
// The history bonus of a move that reached beta: this much per ply of depth, up to the maximum.
constexpr int kHistoryBonusPerPly = 160;
constexpr int kHistoryBonusMax = 2000;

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

int captureIndex(const Position& pos, Move m) { return pieceSquareOf(pos.side, movePiece(m), moveTo(m)); }

// A capture's score (see awaitsExchange): the value of the piece taken, weighted,
// and a fraction of the capture history break the ties.
constexpr int kVictimWeight = 8;
constexpr int kCaptureHistoryDivisor = 16;

int captureScore(const Position& pos, const StrongState& st, Move m) {
    const int captured = moveCaptured(m);
    const int order =
        kVictimWeight * pieceValue[captured] + st.captures[captureIndex(pos, m)][captured] / kCaptureHistoryDivisor;
    return kGoodCaptureScore + 2 * order + (exchangeHoldsAtOnce(m) ? 0 : 1);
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

int scoreStrongMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move tableMove) {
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
        // The table's move goes first: the picker then takes it without a look at the others.
        if (score == kTableMoveScore) std::swap(moves[start], moves[scoredEnd]);
        ++scoredEnd;
    }
    return scoredEnd;
}

void scoreNewQuiets(MoveStack& stack, int ply, const StrongState& st, int from, int end) {
    const Move killer0 = st.killers[ply][0], killer1 = st.killers[ply][1];
    for (int i = from; i < end; ++i) {
        const Move m = stack.moves[i].move;
        stack.moves[i].score = m == killer0 ? kKillerScore + 1 : m == killer1 ? kKillerScore : kUnscoredQuiet;
    }
}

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

int historyBonus(int depth) { return std::min(kHistoryBonusMax, kHistoryBonusPerPly * depth); }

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
