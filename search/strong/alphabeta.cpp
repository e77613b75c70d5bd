// The strong search below and at the root: a principal-variation search with
// mate-distance pruning, table cutoffs outside the principal variation,
// reverse futility, null move with a reduction that grows with depth and
// with the margin over beta, singular extension of the table's move, check
// extension, late-move and futility pruning (both drop the rest of the quiet
// moves but those that check directly), exchange pruning of quiet moves and
// losing captures, and late-move reductions from a table in depth and move
// number, adjusted by the move's history. Away from the root and out of check
// the quiet moves are generated only when the captures have not ended the node;
// in check only the moves that may answer it are kept.
#include <algorithm>
#include <cmath>

#include "core/attacks.h"
#include "core/position.h"
#include "eval/strong/strongeval.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong/checks.h"
#include "search/strong/neteval.h"
#include "search/strong/ordering.h"
#include "search/strong/quiesce.h"
#include "search/strong/see.h"
#include "search/strong/state.h"
#include "search/strong/strong.h"
#include "search/strong/tablescore.h"
#include "search/tt.h"

namespace {
constexpr int kMaxTried = 64;  // quiet moves and captures remembered for the history malus

// Reductions by depth and move number: 0.8 + ln(depth) * ln(moves) / 2.3.
struct ReductionTable {
    std::uint8_t r[kMaxPly + 1][64];
    ReductionTable() : r() {
        for (int d = 1; d <= kMaxPly; ++d)
            for (int m = 1; m < 64; ++m) r[d][m] = std::uint8_t(0.8 + std::log(d) * std::log(m) / 2.3);
    }
};
const ReductionTable kReductions;

int reductionOf(int depth, int moveNumber) { return kReductions.r[std::min(depth, kMaxPly)][std::min(moveNumber, 63)]; }

// Quiet moves tried at a node of depth <= 8 before the rest are pruned.
constexpr int lateMoveLimit(int depth, bool improving) {
    return improving ? 3 + depth * depth : (3 + depth * depth) / 2;
}

bool hasPieces(const Position& pos, int side) {
    return (pos.pieces[Knight][side] | pos.pieces[Bishop][side] | pos.pieces[Rook][side] | pos.pieces[Queen][side]) !=
           0;
}

int search(SearchWorker& wk, int alpha, int beta, int depth, bool cutNode);

// The node's search of its moves; the frame (draws, table, pruning before the
// moves) is in search().
int search(SearchWorker& wk, int alpha, int beta, int depth, bool cutNode) {
    SearchState& s = wk.s;
    StrongState& st = *wk.strong;
    Board& board = wk.board;
    const Position& pos = board.pos;
    MoveStack& stack = wk.stack;
    const int ply = s.ply;
    const bool root = ply == 0;
    const bool pvNode = beta - alpha > 1;

    if (depth <= 0) return strongQuiesce(wk, alpha, beta);
    // No moves at this ply yet: the null move searches the next ply before
    // this one generates, and its list must start where this one would.
    stack.plyStart[ply + 1] = stack.plyStart[ply];
    s.pvLength[ply] = ply;
    if (periodicCheckStops(wk) || nodeLimitReached(wk)) return 0;
    ++s.nodes;
    if (ply > s.selDepth) s.selDepth = ply;
    const bool inCheck = pos.inCheck != 0;

    if (!root) {
        if (repetitions(board, 1) || bareMaterial(pos) || (pos.fifty >= 100 && !inCheck)) return 0;
        if (ply >= kMaxPly - 1) return inCheck ? 0 : strongEvaluation(wk.limits.network, pos, st, ply);
        // Mate-distance pruning: no line from here beats a mate found nearer the root.
        alpha = std::max(alpha, ply - kMateScore);
        beta = std::min(beta, kMateScore - ply - 1);
        if (alpha >= beta) return alpha;
    }

    const Move excluded = st.excluded[ply];
    // The evaluation first: while it is worked out, the table's bucket is on its way.
    const int staticEval = inCheck    ? kNoEval
                           : excluded ? st.staticEval[ply]
                                      : strongEvaluation(wk.limits.network, pos, st, ply);
    HashEntry entry{};
    const bool hit = !excluded && wk.tt->find(pos.key, entry);
    const Move tableMove = hit ? entry.move : 0;
    const int tableScore = hit ? scoreFromTable(infoScore(entry.info), ply) : 0;
    const int tableDepth = hit ? infoDepth(entry.info) : 0;
    const int tableBound = hit ? infoBound(entry.info) : EmptySlot;
    if (hit && !pvNode && tableDepth >= depth &&
        (tableBound == ExactScore || (tableBound == LowerBound && tableScore >= beta) ||
         (tableBound == UpperBound && tableScore <= alpha))) {
        ++s.hashCutoffs;
        return tableScore;
    }

    int eval = staticEval;
    if (!inCheck) {
        // The table's bound, when it says more, stands for the evaluation.
        if (hit && ((tableBound == LowerBound && tableScore > eval) ||
                    (tableBound == UpperBound && tableScore < eval) || tableBound == ExactScore))
            eval = tableScore;
    }
    st.staticEval[ply] = staticEval;
    const bool improving = !inCheck && ply >= 2 && staticEval > st.staticEval[ply - 2];
    st.killers[ply + 1][0] = st.killers[ply + 1][1] = 0;

    if (!pvNode && !inCheck && !excluded) {
        // Reverse futility: far enough above beta, a shallow node is not searched.
        if (depth <= 8 && eval - 80 * (depth - improving) >= beta && eval < kMateBound) return eval;
        // Null move: when passing still holds beta, so does some move.
        if (depth >= 3 && eval >= beta && staticEval >= beta && ply >= 1 && st.pieceSquare[ply - 1] != kNoPieceSquare &&
            hasPieces(pos, pos.side) && beta > -kMateBound) {
            const int r = 3 + depth / 3 + std::min((eval - beta) / 200, 3);
            st.pieceSquare[ply] = kNoPieceSquare;
            noteMoveForNetwork(st, ply, 0);
            makeNullMove(board);
            s.ply = ply + 1;
            int v = -search(wk, -beta, -beta + 1, depth - r, !cutNode);
            takeBack(board);
            s.ply = ply;
            if (s.stopSearch) return 0;
            if (v >= beta) return v >= kMateBound ? beta : v;
        }
    }

    // Singular extension: the table's move is extended when every other move
    // falls well short of its score; when even they reach beta, the node is cut.
    int singularExtension = 0;
    if (!root && !excluded && depth >= 7 && tableMove && tableBound == LowerBound && tableDepth >= depth - 3 &&
        tableScore > -kMateBound && tableScore < kMateBound) {
        const int singularBeta = tableScore - 2 * depth;
        st.excluded[ply] = tableMove;
        const int v = search(wk, singularBeta - 1, singularBeta, (depth - 1) / 2, cutNode);
        st.excluded[ply] = 0;
        if (s.stopSearch) return 0;
        if (v < singularBeta)
            singularExtension = 1;
        else if (singularBeta >= beta)
            return singularBeta;
    }

    // Without a move from the table, a principal-variation node searches a ply less.
    if (pvNode && !root && !tableMove && depth >= 4) --depth;

    // At the root the last iteration's best move comes first. Elsewhere, out of
    // check and unless the table's move is a quiet one, the quiet moves are
    // generated only when the captures have not ended the node.
    const Move first = root && s.pv[0][0] ? s.pv[0][0] : tableMove;
    const bool quietsLater = !root && !inCheck && !(tableMove && !moveCaptured(tableMove) && !movePromotion(tableMove));
    if (inCheck)
        generateCheckAnswersAt(pos, stack, ply);
    else if (quietsLater)
        generateCapturesAt(pos, stack, ply);
    else
        generateMovesAt(pos, stack, ply);
    PickState order = scoreStrongMoves(pos, stack, ply, st, first, quietsLater);
    const int start = stack.plyStart[ply];
    int end = stack.plyStart[ply + 1];

    Move quietsTried[kMaxTried], capturesTried[kMaxTried];
    int quietCount = 0, captureCount = 0;
    int bestScore = -kMateScore, legal = 0;
    Move bestMove = 0;
    const int alphaAtEntry = alpha;
    if (root) st.iterationStartNodes = s.nodes;
    const CheckSquares checks = checkSquaresOf(pos);
    Bitboard enemyAttacks = 0;  // found when a quiet move's exchange is first asked about
    bool enemyAttacksKnown = false;

    // Whether the quiet moves may be pruned at all, and whether late-move
    // pruning or futility (far below alpha, this quiet move and every later
    // one, whose reduced depth is no greater) drops those that do not check.
    auto mayPrune = [&] { return !root && legal > 0 && bestScore > -kMateBound && hasPieces(pos, pos.side); };
    auto quietsDropped = [&](int lmrDepth) {
        return (depth <= 8 && quietCount >= lateMoveLimit(depth, improving)) ||
               (!inCheck && lmrDepth <= 7 && staticEval + 100 + 90 * lmrDepth <= alpha);
    };
    auto lmrDepthOfNext = [&] { return std::max(depth - 1 - reductionOf(depth, legal + 1), 0); };

    for (int k = start;; ++k) {
        if (quietMovesNext(pos, stack, order, k, end)) {
            // They are cut down before they are scored when none of them would be
            // searched, and before they are generated when they are still to come.
            const bool dropped = mayPrune() && quietsDropped(lmrDepthOfNext());
            if (order.quietsToAdd)
                end = addQuietMoves(pos, stack, ply, st, order, end, dropped ? &checks : nullptr);
            else if (dropped)
                end = keepForcingMoves(checks, stack, k, end);
            if (dropped) order.scoredEnd = kWholeList;
        }
        if (k >= end) break;
        pickBest(pos, stack, ply, st, order, k, end);
        const Move m = stack.moves[k].move;
        if (m == excluded) continue;
        if (root && !rootMoveAllowed(wk, m)) continue;
        const bool quiet = moveCaptured(m) == 0 && movePromotion(m) == 0;

        if (mayPrune()) {
            if (quiet && !givesDirectCheck(checks, m)) {
                const int lmrDepth = lmrDepthOfNext();
                if (quietsDropped(lmrDepth)) {
                    end = keepForcingMoves(checks, stack, k + 1, end);
                    order.scoredEnd = kWholeList;
                    continue;
                }
                if (lmrDepth <= 6) {
                    if (!enemyAttacksKnown) {
                        enemyAttacks = attackedSquares(pos, pos.side ^ 1);
                        enemyAttacksKnown = true;
                    }
                    if (!quietMoveUntouchable(pos, m, enemyAttacks) &&
                        !exchangeAtLeast(pos, m, -25 * lmrDepth * lmrDepth))
                        continue;
                }
            } else if (depth <= 6 && stack.moves[k].score < kGoodCaptureScore / 2 &&
                       !exchangeAtLeast(pos, m, -90 * depth)) {
                continue;
            }
        }

        const int history = quiet && depth >= 3 ? quietHistory(st, pos, m, ply) : 0;  // for the reduction
        const int side = pos.side;
        st.pieceSquare[ply] = pieceSquareOf(side, movePiece(m), moveTo(m));
        // The child's table entry and kept score are on their way while the move is made.
        const HashKey next = keyAfter(pos, m);
        wk.tt->prefetch(next);
        prefetchStrongScore(st.eval, next);
        noteMoveForNetwork(st, ply, m);
        if (!makeMove(board, m)) continue;
        ++legal;
        const bool givesCheck = pos.inCheck != 0;
        if (root && !wk.helper) wk.search->rootMoveBegun(wk, m, legal, depth);

        int extension = m == tableMove ? singularExtension : 0;
        if (givesCheck && ply < 2 * st.rootDepth) extension = std::max(extension, 1);
        const int newDepth = depth - 1 + extension;
        const std::uint64_t nodesBefore = s.nodes;
        s.ply = ply + 1;
        int v;
        if (legal == 1) {
            v = -search(wk, -beta, -alpha, newDepth, !pvNode && !cutNode);
        } else {
            int r = 0;
            if (depth >= 3 && quiet) {
                r = reductionOf(depth, legal);
                if (!pvNode) ++r;
                if (cutNode) ++r;
                if (!improving) ++r;
                if (m == st.killers[ply][0] || m == st.killers[ply][1]) --r;
                if (givesCheck) --r;
                r -= history / 6000;
                r = std::min(std::max(r, 0), newDepth - 1);
                if (r < 0) r = 0;
            }
            v = -search(wk, -alpha - 1, -alpha, newDepth - r, true);
            if (v > alpha && r > 0) v = -search(wk, -alpha - 1, -alpha, newDepth, !cutNode);
            if (v > alpha && v < beta) v = -search(wk, -beta, -alpha, newDepth, false);
        }
        takeBack(board);
        s.ply = ply;
        // A stopped root keeps the score of the best move it searched to the end
        // (the one its line shows); below the root the score says nothing.
        if (s.stopSearch) return root && bestMove ? bestScore : 0;
        // An earlier window's fail-high move, now searched to no more than alpha: that
        // fail high is disproved, and a stop before the depth is done must not play it.
        if (root && m == s.rootCutoffMove && v <= alpha) s.rootCutoffMove = 0;

        if (v > bestScore) {
            bestScore = v;
            if (v > alpha) {
                bestMove = m;
                if (root) st.bestMoveNodes = s.nodes - nodesBefore;
                if (pvNode) updatePv(s, ply, m);
                if (v >= beta) {
                    if (root) s.rootCutoffMove = m;
                    break;
                }
                alpha = v;
            }
        }
        if (quiet && quietCount < kMaxTried) quietsTried[quietCount++] = m;
        if (!quiet && captureCount < kMaxTried) capturesTried[captureCount++] = m;
    }
    if (root) st.iterationNodes = s.nodes - st.iterationStartNodes;

    if (legal == 0) return excluded ? alpha : inCheck ? ply - kMateScore : 0;

    if (bestScore >= beta && bestMove) {
        const int bonus = historyBonus(depth);
        if (moveCaptured(bestMove) == 0 && movePromotion(bestMove) == 0)
            rewardQuiet(st, pos, ply, bestMove, quietsTried, quietCount, bonus);
        else
            rewardCapture(st, pos, bestMove, capturesTried, captureCount, bonus);
    }
    if (!excluded) {
        const int bound = bestScore >= beta ? LowerBound : bestScore > alphaAtEntry ? ExactScore : UpperBound;
        wk.tt->store(pos.key, s.hashAge, std::min(depth, 255), scoreToTable(bestScore, ply), bound, bestMove);
    }
    return bestScore;
}
}  // namespace

int strongRoot(SearchWorker& wk, int alpha, int beta, int depth) {
    wk.strong->rootDepth = depth;
    wk.strong->network.computed[0] = false;  // the root may be another position than the last search's
    return search(wk, alpha, beta, depth, false);
}
