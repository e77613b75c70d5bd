// The quiescence search: captures and promotions only, standing pat on the
// full evaluation, without captures that cannot raise the score enough or
// that hand a piece to a defending pawn.
#include "core/attacks.h"
#include "core/position.h"
#include "eval/eval.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/ordering.h"
#include "search/state.h"

namespace {
constexpr int kCaptureMargin = 200;
constexpr int kDeltaMargin = 1200;  // a queen
constexpr int kEndgameMaterial = 1000;
constexpr int kBadCaptureLoss = 200;
constexpr int kPvCaptureScore = 9000000;
}  // namespace

int quiesce(SearchWorker& wk, int alpha, int beta) {
    SearchState& s = wk.s;
    Board& board = wk.board;
    const Position& pos = board.pos;
    MoveStack& stack = wk.stack;
    if (nodeLimitReached(wk)) return alpha;
    ++s.nodes;
    if (periodicCheckStops(wk)) return alpha;
    const int ply = s.ply;
    s.pvLength[ply] = ply;
    if (ply > s.selDepth) s.selDepth = ply;
    if (ply >= kMaxPly - 1) return evaluate(pos, wk.eval, false);

    const int standPat = evaluate(pos, wk.eval, false);
    if (standPat >= beta) return beta;
    if (standPat + kDeltaMargin < alpha) return alpha;
    if (standPat >= alpha) alpha = standPat;

    generateCapturesAt(pos, stack, ply);
    scoreMoves(pos, stack, ply, s.order);
    const int start = stack.plyStart[ply];
    if (s.followPv && !markMove(stack, ply, s.pv[0][ply], kPvCaptureScore)) s.followPv = 0;

    const int opponent = pos.side ^ 1;
    const int end = stack.plyStart[ply + 1];
    for (int k = start; k < end; ++k) {
        selectBest(stack, k, end);
        const Move m = stack.moves[k].move;
        const int gain = pieceValue[moveCaptured(m)];
        const int mover = pieceValue[movePiece(m)];
        // Hopeless: even winning the piece leaves the score far below alpha,
        // unless the opponent is down to little material.
        if (standPat + gain + kCaptureMargin < alpha && movePromotion(m) == 0 &&
            pos.material[opponent] - gain > kEndgameMaterial)
            continue;
        // Bad: a piece takes something much cheaper on a square an enemy pawn guards.
        if (movePiece(m) != Pawn && (pawnGuard[moveTo(m)][opponent] & pos.pieces[Pawn][opponent]) &&
            mover - gain > kBadCaptureLoss)
            continue;
        if (!makeMove(board, m)) continue;
        s.ply = ply + 1;
        int v = -quiesce(wk, -beta, -alpha);
        takeBack(board);
        s.ply = ply;
        if (s.stopSearch) return alpha;
        if (v > alpha) {
            if (v >= beta) return beta;
            updatePv(s, ply, m);
            alpha = v;
        }
    }
    return alpha;
}
