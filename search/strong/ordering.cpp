#include "search/strong/ordering.h"

#include <algorithm>
#include <utility>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"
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

// Scores the quiet moves of [k, end) that wait for their score.
void scoreQuietMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, int k, int end) {
    const Bitboard threatened = threatenedByCheaper(pos);
    for (int i = k; i < end; ++i) {
        MoveEntry& entry = stack.moves[i];
        if (entry.score != kUnscoredQuiet) continue;
        const Move m = entry.move;
        int score = quietHistory(st, pos, m, ply);
        // A piece that a cheaper one attacks moves first to a square where it is safe.
        if ((threatened & squareBit[moveFrom(m)]) && exchangeHolds(pos, m)) score += kEscapeBonus;
        entry.score = score;
    }
}

// The first entry of [k, end) with the highest score.
int highestScored(const MoveEntry* moves, int k, int end) {
    int best = k;
    for (int j = k + 1; j < end; ++j)
        if (moves[j].score > moves[best].score) best = j;
    return best;
}

int captureIndex(const Position& pos, Move m) { return pieceSquareOf(pos.side, movePiece(m), moveTo(m)); }

void addQuietHistory(StrongState& st, const Position& pos, int ply, Move m, int bonus) {
    addHistory(st.butterfly[pos.side][moveFrom(m)][moveTo(m)], bonus);
    const int here = pieceSquareOf(pos.side, movePiece(m), moveTo(m));
    for (int back = 1; back <= 2; ++back) {
        if (ply - back < 0) break;
        const int earlier = st.pieceSquare[ply - back];
        if (earlier == kNoPieceSquare) continue;
        addHistory(st.continuation[back - 1][earlier][here], bonus);
    }
}
}  // namespace

int quietHistory(const StrongState& st, const Position& pos, Move m, int ply) {
    int score = st.butterfly[pos.side][moveFrom(m)][moveTo(m)];
    const int here = pieceSquareOf(pos.side, movePiece(m), moveTo(m));
    for (int back = 1; back <= 2; ++back) {
        if (ply - back < 0) break;
        const int earlier = st.pieceSquare[ply - back];
        if (earlier != kNoPieceSquare) score += st.continuation[back - 1][earlier][here];
    }
    return score;
}

void scoreStrongMoves(const Position& pos, MoveStack& stack, int ply, const StrongState& st, Move tableMove) {
    const Move killer0 = st.killers[ply][0], killer1 = st.killers[ply][1];
    const int start = stack.plyStart[ply];
    int tableIndex = start;
    for (int i = start; i < stack.plyStart[ply + 1]; ++i) {
        const Move m = stack.moves[i].move;
        const int captured = moveCaptured(m), promotion = movePromotion(m);
        int score;
        if (m == tableMove) {
            score = kTableMoveScore;
            tableIndex = i;
        } else if (promotion && promotion != Queen) {
            score = kUnderPromotionScore + promotion;
        } else if (captured || promotion) {
            const int order = 8 * pieceValue[captured] + st.captures[captureIndex(pos, m)][captured] / 16;
            score = (exchangeHolds(pos, m) ? kGoodCaptureScore : kBadCaptureScore) + order;
        } else if (m == killer0) {
            score = kKillerScore + 1;
        } else if (m == killer1) {
            score = kKillerScore;
        } else {
            score = kUnscoredQuiet;
        }
        stack.moves[i].score = score;
    }
    // The table's move goes first now: pickBest then takes it without a look at the others.
    std::swap(stack.moves[start], stack.moves[tableIndex]);
}

void pickBest(const Position& pos, MoveStack& stack, int ply, const StrongState& st, int k, int end) {
    MoveEntry* moves = stack.moves;
    if (moves[k].score == kTableMoveScore) return;
    int best = highestScored(moves, k, end);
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
