// The alpha-beta search below the root: repetition and material draws, table
// cutoffs, null move with verification, internal iterative deepening,
// futility pruning, a one-ply late-move reduction, and the killer and history
// updates of the move ordering.
#include "core/geometry.h"
#include "core/position.h"
#include "eval/eval.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"

namespace {
constexpr int kFutilityMargin[3] = {0, 200, 500};
constexpr int kFirstMoveScore = 10000000;  // above every generator score
constexpr int kNullVerifyMaterial = 3000;  // with this much material a null-move cutoff is trusted
constexpr int kNullVerifyDepth = 6;        // ... and at this depth or less
constexpr int kIidDepth = 6;

inline int totalMaterial(const Position& pos) { return pos.material[White] + pos.material[Black]; }

// A table cutoff ends the node; an exact entry lengthens the principal
// variation of the node from the stored moves first.
int tableCutoff(SearchWorker& wk, const ProbeOutcome& probe) {
    SearchState& s = wk.s;
    ++s.hashCutoffs;
    if (probe.exact) s.pvLength[s.ply] = wk.tt->walkStoredMoves(wk.board, s.pv[s.ply], s.ply, s.pvLength[s.ply]);
    return probe.value;
}

}  // namespace

int alphaBeta(SearchWorker& wk, int alpha, int beta, int depth, bool allowNull) {
    SearchState& s = wk.s;
    Board& board = wk.board;
    const Position& pos = board.pos;
    MoveStack& stack = wk.stack;
    if (periodicCheckStops(wk) || nodeLimitReached(wk)) return alpha;
    const int ply = s.ply;
    s.pvLength[ply] = ply;
    if (ply > s.selDepth) s.selDepth = ply;

    if (ply != 0 && repetitions(board, 1)) return 0;
    if (bareMaterial(pos)) return 0;

    const int extDepth = pos.inCheck ? depth + 1 : depth;
    if (extDepth <= 0) {
        ProbeOutcome leaf = wk.tt->probe(pos.key, extDepth, alpha, beta);
        if (leaf.result == Cutoff) return tableCutoff(wk, leaf);
        return quiesce(wk, alpha, beta);
    }
    ++s.nodes;

    // A root that leaves out the moves of earlier lines cannot take the root's
    // entry, which speaks for all its moves.
    ProbeOutcome probe{NoCutoff, false, 0, 0, false, 0, 0};
    if (!s.followPv && !(ply == 0 && wk.excludedCount != 0)) {
        probe = wk.tt->probe(pos.key, extDepth, alpha, beta);
        if (probe.result == Cutoff) return tableCutoff(wk, probe);
    }

    if (ply >= kMaxPly - 1) return evaluate(pos, wk.eval, false);

    // The static score serves only the null move and futility pruning below:
    // it is left uncomputed where neither can apply.
    const bool nullMayApply = ply != 0 && extDepth >= 3 && allowNull && !pos.inCheck;
    const bool futilityMayApply =
        ply != 0 && extDepth <= 2 && !pos.inCheck && alpha >= -(kMateBound - 1) && alpha <= kMateBound - 1;
    const int staticScore = nullMayApply || futilityMayApply ? evaluate(pos, wk.eval, true) : 0;

    if (nullMayApply && staticScore > beta) {
        const int r = nullMoveDepth(extDepth);
        bool forbidden = probe.hasHint && probe.hintScore <= beta && probe.hintDepth >= r;
        if (!forbidden) {
            makeNullMove(board);
            int v = -alphaBeta(wk, -beta, -beta + 1, r, false);
            takeBack(board);
            if (s.stopSearch) return alpha;
            if (v >= beta) {
                if (totalMaterial(pos) >= kNullVerifyMaterial || extDepth <= kNullVerifyDepth) return beta;
                int verified = alphaBeta(wk, alpha, beta, r, false);
                if (s.stopSearch) return alpha;
                if (verified >= beta) return beta;
            }
        }
    }

    const bool futile = futilityMayApply && staticScore + kFutilityMargin[extDepth] <= alpha;
    const bool mayReduce = beta - alpha == 1 && !pos.inCheck && extDepth >= 3;

    generateMovesAt(pos, stack, ply);
    scoreMoves(pos, stack, ply, s.order);
    const int start = stack.plyStart[ply];

    if (s.followPv) {
        if (!markMove(stack, ply, s.pv[0][ply], kFirstMoveScore)) s.followPv = 0;
    } else if (probe.hashMove) {
        markMove(stack, ply, probe.hashMove, kFirstMoveScore);
    } else if (beta - alpha > 1 && extDepth >= kIidDepth) {
        int v = alphaBeta(wk, alpha, beta, extDepth / 2, false);
        if (s.stopSearch) return alpha;
        HashEntry e;
        if (v > alpha && wk.tt->find(pos.key, e)) markMove(stack, ply, e.move, kFirstMoveScore);
    }

    // At a futile node a quiet move that gives no check is only counted as legal,
    // never searched: a glance at pins and check lines settles most of them
    // without making them.
    Glance glance;
    if (futile) glanceAtPosition(pos, glance);

    Move bestSoFar = 0;
    int legal = 0;
    const int alphaAtEntry = alpha;
    const int end = stack.plyStart[ply + 1];
    for (int k = start; k < end; ++k) {
        selectBest(stack, k, end);
        const Move m = stack.moves[k].move;
        if (ply == 0 && !rootMoveAllowed(wk, m)) continue;
        const bool quiet = moveCaptured(m) == 0 && movePromotion(m) == 0;
        if (futile && quiet) {
            const Verdict verdict = glanceAtMove(pos, glance, m);
            if (verdict == Verdict::Illegal) continue;
            if (verdict == Verdict::LegalWithoutCheck) {
                ++legal;
                continue;
            }
        }
        if (!makeMove(board, m)) continue;
        ++legal;
        if (ply == 0 && !wk.helper) wk.search->rootMoveBegun(wk, m, legal, depth);
        if (futile && quiet && !pos.inCheck) {
            takeBack(board);
            continue;
        }
        s.ply = ply + 1;

        int reduction = 0;
        if (mayReduce && moveCaptured(m) == 0 && movePromotion(m) != Queen && legal > 3 && !pos.inCheck &&
            m != s.order.killers[ply][0] && m != s.order.killers[ply][1]) {
            // A passed pawn's advance is never reduced.
            bool passedPush =
                movePiece(m) == Pawn && !(passedMask[moveFrom(m)][pos.side ^ 1] & pos.pieces[Pawn][pos.side]);
            if (!passedPush) reduction = 1;
        }

        const int newDepth = extDepth - 1 - reduction;
        int v;
        if (bestSoFar != 0 && extDepth >= 2) {
            v = -alphaBeta(wk, -alpha - 1, -alpha, newDepth, allowNull);
            if (v > alpha) v = -alphaBeta(wk, -beta, -alpha, newDepth, allowNull);
        } else {
            v = -alphaBeta(wk, -beta, -alpha, newDepth, allowNull);
        }
        takeBack(board);
        s.ply = ply;
        if (s.stopSearch) break;

        if (v > alpha && v >= beta) {
            wk.tt->store(pos.key, s.hashAge, depth, v, LowerBound, m);
            Move* killers = s.order.killers[ply];
            if (quiet && killers[0] != m) {
                killers[1] = killers[0];
                killers[0] = m;
            }
            if (ply == 0) {
                s.pv[0][1] = 0;
                s.rootCutoffMove = m;
            }
            return beta;
        }
        if (v > alpha) {
            alpha = v;
            bestSoFar = m;
            raiseHistory(s.order, moveFrom(m), moveTo(m), extDepth);
            updatePv(s, ply, m);
        } else if (ply == 0 && m == s.rootCutoffMove) {
            // An earlier window's fail-high move, now searched to no more than alpha: that
            // fail high is disproved, and a stop before the depth is done must not play it.
            s.rootCutoffMove = 0;
        }
    }

    if (legal == 0) return pos.inCheck ? ply - kMateScore : 0;
    int bound = alpha == alphaAtEntry ? UpperBound : ExactScore;
    if (alpha > kMateBound || alpha < -kMateBound) bound = LowerBound;
    // A node the stop cut short has not searched all its moves: its alpha bounds nothing,
    // and the next search (after a cancelled ponder search, the same root) must not take it.
    if (!s.stopSearch) wk.tt->store(pos.key, s.hashAge, depth, alpha, bound, bestSoFar);
    return pos.fifty >= 100 ? 0 : alpha;
}
