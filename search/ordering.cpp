#include "search/ordering.h"

#include <utility>

#include "core/attacks.h"
#include "core/position.h"
#include "movegen/movelist.h"

const int captureOrderValue[8] = {0, 10, 20, 30, 40, 50, 60, 10};

namespace {
constexpr int kCaptureBase = 1000000;  // minus the mover's code: the cheaper attacker first
constexpr int kQueenPromotionBonus = 600000;
constexpr int kPrimaryKiller = 700001;
constexpr int kSecondaryKiller = 700000;
constexpr int kUnderPromotionScore[6] = {0, 0, -2, -3, -4, 0};  // by promotion piece
constexpr int kDemotionMargin = 50;                             // the victim is worth this much less than the mover
constexpr int kDemotionLoss = -200;                             // ... and the trade loses more than this
}  // namespace

void scoreMoves(const Position& pos, MoveStack& stack, int ply, const MoveOrder& order) {
    const int enemy = pos.side ^ 1;
    const Bitboard enemyPawns = pos.pieces[Pawn][enemy];
    const Move killer0 = order.killers[ply][0];
    const Move killer1 = order.killers[ply][1];
    for (int i = stack.plyStart[ply]; i < stack.plyStart[ply + 1]; ++i) {
        const Move m = stack.moves[i].move;
        const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
        const int captured = moveCaptured(m), promotion = movePromotion(m);
        const int history = order.history[from][to];
        int score;
        if (promotion) {
            if (promotion == Queen)
                score = kQueenPromotionBonus +
                        (captured ? history + kCaptureBase - Pawn + captureOrderValue[captured] : history);
            else
                score = kUnderPromotionScore[promotion];
        } else if (captured) {
            score = history + kCaptureBase - piece + captureOrderValue[captured];
            // A piece that takes something much cheaper on a square an enemy pawn
            // guards is likely to be lost: try it last.
            if (piece != Pawn) {
                const int gain = pieceValue[captured] - pieceValue[piece];
                if (pieceValue[captured] < pieceValue[piece] - kDemotionMargin && gain < kDemotionLoss &&
                    (pawnGuard[to][enemy] & enemyPawns))
                    score = -captureOrderValue[piece];
            }
        } else {
            score = history;
        }
        if (m == killer0) score = kPrimaryKiller;
        if (m == killer1) score = kSecondaryKiller;
        stack.moves[i].score = score;
    }
}

void raiseHistory(MoveOrder& order, int from, int to, int bonus) {
    int& score = order.history[from][to];
    if (score > kHistoryLimit - bonus)
        for (auto& row : order.history)
            for (int& h : row) h /= 2;
    score += bonus;
}

bool markMove(MoveStack& stack, int p, Move m, int score) {
    if (m == 0) return false;
    for (int i = stack.plyStart[p]; i < stack.plyStart[p + 1]; ++i)
        if (stack.moves[i].move == m) {
            stack.moves[i].score = score;
            return true;
        }
    return false;
}

void selectBest(MoveStack& stack, int k, int end) {
    MoveEntry* moves = stack.moves;
    int best = k, bestScore = -1;
    for (int j = k; j < end; ++j)
        if (moves[j].score > bestScore) {
            bestScore = moves[j].score;
            best = j;
        }
    std::swap(moves[k], moves[best]);
}
