// The strong search below and at the root: a principal-variation search with
// mate-distance pruning, table cutoffs outside the principal variation,
// reverse futility, null move with a reduction that grows with depth and
// with the margin over beta, singular extension of the table's move, check
// extension, late-move and futility pruning (both drop the rest of the quiet
// moves but those that check directly), exchange pruning of quiet moves and
// losing captures, and late-move reductions from a table in depth and move
// number, adjusted by the move's history. Away from the root and out of check
// the quiet moves are generated only when the captures have not ended the node;
// in check only the moves that may answer it are kept. The margins and limits
// are named in a table below; the moves come from the move picker
// (movepicker.h); the steps of a node are helpers named for what they do.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/attacks.h"
#include "core/position.h"
#include "eval/strong/strongeval.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong/checks.h"
#include "search/strong/movepicker.h"
#include "search/strong/neteval.h"
#include "search/strong/ordering.h"
#include "search/strong/quiesce.h"
#include "search/strong/see.h"
#include "search/strong/state.h"
#include "search/strong/strong.h"
#include "search/strong/tablescore.h"
#include "search/tt.h"

namespace {
// The margins and limits of the pruning, extensions and reductions: depths in
// plies, scores in centipawns.
//
// Reverse futility: a node of depth <= kReverseFutilityMaxDepth ends when its
// evaluation stands kReverseFutilityMargin per ply of depth (one ply less when
// improving) at or above beta.
constexpr int kReverseFutilityMaxDepth = 8;
constexpr int kReverseFutilityMargin = 80;
// Null move: from depth kNullMoveMinDepth on, reduced by kNullMoveReduction
// plies, a ply more per kNullMoveDepthDivisor plies of depth and a ply more
// per kNullMoveMarginPerPly of evaluation above beta (at most kNullMoveMarginPliesMax).
constexpr int kNullMoveMinDepth = 3;
constexpr int kNullMoveReduction = 3;
constexpr int kNullMoveDepthDivisor = 3;
constexpr int kNullMoveMarginPerPly = 200;
constexpr int kNullMoveMarginPliesMax = 3;
// Singular extension: from depth kSingularMinDepth on, of a table move whose
// lower bound is at most kSingularDepthSlack plies short of the depth; the
// other moves are searched to half the depth against a bound
// kSingularMarginPerPly per ply of depth below the table's score.
constexpr int kSingularMinDepth = 7;
constexpr int kSingularDepthSlack = 3;
constexpr int kSingularMarginPerPly = 2;
// A principal-variation node of at least this depth without a table move searches a ply less.
constexpr int kNoTableMoveMinDepth = 4;
// A move that checks is extended while the ply is below this many times the root's depth.
constexpr int kCheckExtensionRootDepths = 2;
// Late-move pruning: at depth <= kLateMovePruningMaxDepth, after lateMoveLimit() quiet moves.
constexpr int kLateMovePruningMaxDepth = 8;
constexpr int kLateMoveBase = 3;
// Futility: at a reduced depth <= kFutilityMaxDepth, when the static evaluation
// plus kFutilityBase and kFutilityMargin per ply of reduced depth does not pass alpha.
constexpr int kFutilityMaxDepth = 7;
constexpr int kFutilityBase = 100;
constexpr int kFutilityMargin = 90;
// Exchange pruning: a quiet move at a reduced depth d <= kQuietExchangeMaxDepth
// that loses more than kQuietExchangeMargin * d * d; a losing capture at depth
// d <= kCaptureExchangeMaxDepth that loses more than kCaptureExchangeMargin * d.
constexpr int kQuietExchangeMaxDepth = 6;
constexpr int kQuietExchangeMargin = 25;
constexpr int kCaptureExchangeMaxDepth = 6;
constexpr int kCaptureExchangeMargin = 90;
// Late-move reductions of quiet moves from depth kReductionMinDepth on, from a
// table (kReductionBase + ln(depth) * ln(move number) / kReductionDivisor, the
// move numbers from kReductionMoves - 1 on as that one), a ply less per
// kHistoryPerReductionPly of the move's history.
constexpr int kReductionMinDepth = 3;
constexpr double kReductionBase = 0.8;
constexpr double kReductionDivisor = 2.3;
constexpr int kReductionMoves = 64;
constexpr int kHistoryPerReductionPly = 6000;
constexpr int kMaxTried = 64;        // quiet moves and captures remembered for the history malus
constexpr int kTableDepthMax = 255;  // the most depth a table entry holds

struct ReductionTable {
    std::uint8_t r[kMaxPly + 1][kReductionMoves];
    ReductionTable() : r() {
        for (int d = 1; d <= kMaxPly; ++d)
            for (int m = 1; m < kReductionMoves; ++m)
                r[d][m] = std::uint8_t(kReductionBase + std::log(d) * std::log(m) / kReductionDivisor);
    }
};
const ReductionTable kReductions;

int reductionOf(int depth, int moveNumber) {
    return kReductions.r[std::min(depth, kMaxPly)][std::min(moveNumber, kReductionMoves - 1)];
}

// Quiet moves tried at a node of depth <= kLateMovePruningMaxDepth before the rest are pruned.
constexpr int lateMoveLimit(int depth, bool improving) {
    return improving ? kLateMoveBase + depth * depth : (kLateMoveBase + depth * depth) / 2;
}

constexpr bool isQuiet(Move m) { return moveCaptured(m) == 0 && movePromotion(m) == 0; }

bool hasPieces(const Position& pos, int side) {
    return (pos.pieces[Knight][side] | pos.pieces[Bishop][side] | pos.pieces[Rook][side] | pos.pieces[Queen][side]) !=
           0;
}

int search(SearchWorker& wk, int alpha, int beta, int depth, bool cutNode);

// What the table holds for a node.
struct TableProbe {
    bool hit = false;
    Move move = 0;
    int score = 0, depth = 0, bound = EmptySlot;
};

TableProbe probeTable(const SearchWorker& wk, const Position& pos, int ply) {
    HashEntry entry{};
    TableProbe t;
    t.hit = wk.tt->find(pos.key, entry);
    if (t.hit) {
        t.move = entry.move;
        t.score = scoreFromTable(infoScore(entry.info), ply);
        t.depth = infoDepth(entry.info);
        t.bound = infoBound(entry.info);
    }
    return t;
}

// Whether the table's score ends a node of that depth and window.
bool tableCutsOff(const TableProbe& t, int depth, int alpha, int beta) {
    return t.hit && t.depth >= depth &&
           (t.bound == ExactScore || (t.bound == LowerBound && t.score >= beta) ||
            (t.bound == UpperBound && t.score <= alpha));
}

// The evaluation a node out of check prunes by: the table's bound, when it says more.
int evalWithTable(int staticEval, const TableProbe& t) {
    if (t.hit && ((t.bound == LowerBound && t.score > staticEval) || (t.bound == UpperBound && t.score < staticEval) ||
                  t.bound == ExactScore))
        return t.score;
    return staticEval;
}

// The null move's search at the worker's ply, from the other side's view.
int searchNullMove(SearchWorker& wk, int beta, int depth, bool cutNode) {
    StrongState& st = *wk.strong;
    const int ply = wk.s.ply;
    st.pieceSquare[ply] = kNoPieceSquare;
    noteMoveForNetwork(st, ply, 0);
    makeNullMove(wk.board);
    wk.s.ply = ply + 1;
    const int v = -search(wk, -beta, -beta + 1, depth, cutNode);
    takeBack(wk.board);
    wk.s.ply = ply;
    return v;
}

// The pruning before the moves of a node outside the principal variation and
// out of check: the score it returns without searching its moves, if any.
// - Reverse futility: far enough above beta, a shallow node is not searched.
// - Null move: when passing still holds beta, so does some move.
std::optional<int> pruneBeforeMoves(SearchWorker& wk, int beta, int depth, bool cutNode, int eval, int staticEval,
                                    bool improving) {
    if (depth <= kReverseFutilityMaxDepth && eval - kReverseFutilityMargin * (depth - improving) >= beta &&
        eval < kMateBound)
        return eval;
    const Position& pos = wk.board.pos;
    const int ply = wk.s.ply;
    if (depth >= kNullMoveMinDepth && eval >= beta && staticEval >= beta && ply >= 1 &&
        wk.strong->pieceSquare[ply - 1] != kNoPieceSquare && hasPieces(pos, pos.side) && beta > -kMateBound) {
        const int r = kNullMoveReduction + depth / kNullMoveDepthDivisor +
                      std::min((eval - beta) / kNullMoveMarginPerPly, kNullMoveMarginPliesMax);
        const int v = searchNullMove(wk, beta, depth - r, !cutNode);
        if (wk.s.stopSearch) return 0;
        if (v >= beta) return v >= kMateBound ? beta : v;
    }
    return std::nullopt;
}

// Whether the table's move is one whose singularity is worth a search.
bool singularCandidate(const TableProbe& t, int depth) {
    return depth >= kSingularMinDepth && t.move && t.bound == LowerBound && t.depth >= depth - kSingularDepthSlack &&
           t.score > -kMateBound && t.score < kMateBound;
}

// The null-window search at beta of the worker's node without its move excluded.
int searchWithout(SearchWorker& wk, Move excluded, int beta, int depth, bool cutNode) {
    StrongState& st = *wk.strong;
    const int ply = wk.s.ply;
    st.excluded[ply] = excluded;
    const int v = search(wk, beta - 1, beta, depth, cutNode);
    st.excluded[ply] = 0;
    return v;
}

// Makes m at the worker's ply; false when it leaves the king in check. The
// child's table entry and kept score are on their way while the move is made.
bool makeSearchMove(SearchWorker& wk, Move m) {
    StrongState& st = *wk.strong;
    const Position& pos = wk.board.pos;
    const int ply = wk.s.ply;
    st.pieceSquare[ply] = pieceSquareOf(pos.side, movePiece(m), moveTo(m));
    const HashKey next = keyAfter(pos, m);
    wk.tt->prefetch(next);
    prefetchStrongScore(st.eval, next);
    noteMoveForNetwork(st, ply, m);
    return makeMove(wk.board, m);
}

// The pruning of a node's moves before they are made, once the node may prune
// (see mayPrune in search()): late-move pruning and futility (far below alpha,
// this quiet move and every later one, whose reduced depth is no greater)
// drop the quiet moves that do not check directly; exchange pruning skips a
// quiet move, or a move below the good captures, that loses too much.
class MovePruning {
  public:
    MovePruning(const Position& pos, const CheckSquares& checks, int depth, int staticEval, bool improving,
                bool inCheck)
        : pos_(pos),
          checks_(checks),
          depth_(depth),
          staticEval_(staticEval),
          improving_(improving),
          inCheck_(inCheck) {}

    // Whether late-move pruning or futility drops the quiet moves that do not
    // check, at the move after the legal-th with quietCount quiet moves tried.
    bool quietsDropped(int legal, int quietCount, int alpha) const {
        return quietsDroppedAt(lmrDepthOfNext(legal), quietCount, alpha);
    }

    // Whether m, just handed out by the picker, is pruned; when the quiet moves
    // are dropped, the picker keeps only the forcing moves from here on.
    bool prunes(MovePicker& picker, Move m, bool quiet, int legal, int quietCount, int alpha) {
        if (!quiet || givesDirectCheck(checks_, m))
            return depth_ <= kCaptureExchangeMaxDepth && belowGoodCaptures(picker.lastScore()) &&
                   !exchangeAtLeast(pos_, m, -kCaptureExchangeMargin * depth_);
        const int lmrDepth = lmrDepthOfNext(legal);
        if (quietsDroppedAt(lmrDepth, quietCount, alpha)) {
            picker.keepOnlyForcing();
            return true;
        }
        if (lmrDepth > kQuietExchangeMaxDepth) return false;
        if (!enemyAttacksKnown_) {
            enemyAttacks_ = attackedSquares(pos_, pos_.side ^ 1);
            enemyAttacksKnown_ = true;
        }
        return !quietMoveUntouchable(pos_, m, enemyAttacks_) &&
               !exchangeAtLeast(pos_, m, -kQuietExchangeMargin * lmrDepth * lmrDepth);
    }

  private:
    // The depth of the move after the legal-th once it is reduced.
    int lmrDepthOfNext(int legal) const { return std::max(depth_ - 1 - reductionOf(depth_, legal + 1), 0); }

    bool quietsDroppedAt(int lmrDepth, int quietCount, int alpha) const {
        return (depth_ <= kLateMovePruningMaxDepth && quietCount >= lateMoveLimit(depth_, improving_)) ||
               (!inCheck_ && lmrDepth <= kFutilityMaxDepth &&
                staticEval_ + kFutilityBase + kFutilityMargin * lmrDepth <= alpha);
    }

    const Position& pos_;
    const CheckSquares& checks_;
    const int depth_, staticEval_;
    const bool improving_, inCheck_;
    // The squares the enemy attacks, found when a quiet move's exchange is first asked about.
    Bitboard enemyAttacks_ = 0;
    bool enemyAttacksKnown_ = false;
};

// The late-move reduction of a quiet move, the legal-th of its node: from the
// table, a ply more outside the principal variation, at an expected cut node
// and when not improving, a ply less for a killer and a check and by the
// move's history; it leaves at least one ply of newDepth.
struct ReductionCase {
    int depth, legal, newDepth, history;
    bool pvNode, cutNode, improving, killer, givesCheck;
};

int lateMoveReduction(const ReductionCase& c) {
    int r = reductionOf(c.depth, c.legal);
    if (!c.pvNode) ++r;
    if (c.cutNode) ++r;
    if (!c.improving) ++r;
    if (c.killer) --r;
    if (c.givesCheck) --r;
    r -= c.history / kHistoryPerReductionPly;
    r = std::min(std::max(r, 0), c.newDepth - 1);
    return r < 0 ? 0 : r;
}

// The principal-variation search of a move just made (the child at the
// worker's ply): the first move with the whole window; every other with a
// null window, reduced by r plies first, then again without the reduction and
// with the whole window while it passes alpha.
int searchChild(SearchWorker& wk, int alpha, int beta, int newDepth, int r, bool firstMove, bool pvNode, bool cutNode) {
    if (firstMove) return -search(wk, -beta, -alpha, newDepth, !pvNode && !cutNode);
    int v = -search(wk, -alpha - 1, -alpha, newDepth - r, true);
    if (v > alpha && r > 0) v = -search(wk, -alpha - 1, -alpha, newDepth, !cutNode);
    if (v > alpha && v < beta) v = -search(wk, -beta, -alpha, newDepth, false);
    return v;
}

// The moves a node has searched, for the history updates after a cut-off.
struct TriedMoves {
    Move quiets[kMaxTried], captures[kMaxTried];
    int quietCount = 0, captureCount = 0;
    void add(Move m, bool quiet) {
        if (quiet && quietCount < kMaxTried) quiets[quietCount++] = m;
        if (!quiet && captureCount < kMaxTried) captures[captureCount++] = m;
    }
};

// After best reached beta at a node of that depth: the killers and the
// histories of the quiet moves, or the capture history.
void rewardCutoff(StrongState& st, const Position& pos, int ply, int depth, Move best, const TriedMoves& tried) {
    const int bonus = historyBonus(depth);
    if (isQuiet(best))
        rewardQuiet(st, pos, ply, best, tried.quiets, tried.quietCount, bonus);
    else
        rewardCapture(st, pos, best, tried.captures, tried.captureCount, bonus);
}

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
    const TableProbe table = excluded ? TableProbe{} : probeTable(wk, pos, ply);
    if (!pvNode && tableCutsOff(table, depth, alpha, beta)) {
        ++s.hashCutoffs;
        return table.score;
    }
    const int eval = inCheck ? staticEval : evalWithTable(staticEval, table);
    st.staticEval[ply] = staticEval;
    const bool improving = !inCheck && ply >= 2 && staticEval > st.staticEval[ply - 2];
    st.killers[ply + 1][0] = st.killers[ply + 1][1] = 0;

    if (!pvNode && !inCheck && !excluded)
        if (const std::optional<int> score = pruneBeforeMoves(wk, beta, depth, cutNode, eval, staticEval, improving))
            return *score;

    // Singular extension: the table's move is extended when every other move
    // falls well short of its score; when even they reach beta, the node is cut.
    int singularExtension = 0;
    if (!root && !excluded && singularCandidate(table, depth)) {
        const int singularBeta = table.score - kSingularMarginPerPly * depth;
        const int v = searchWithout(wk, table.move, singularBeta, (depth - 1) / 2, cutNode);
        if (s.stopSearch) return 0;
        if (v < singularBeta)
            singularExtension = 1;
        else if (singularBeta >= beta)
            return singularBeta;
    }

    // Without a move from the table, a principal-variation node searches a ply less.
    if (pvNode && !root && !table.move && depth >= kNoTableMoveMinDepth) --depth;

    // At the root the last iteration's best move comes first. Elsewhere, out of
    // check and unless the table's move is a quiet one, the quiet moves are
    // generated only when the captures have not ended the node.
    const Move first = root && s.pv[0][0] ? s.pv[0][0] : table.move;
    const bool quietsLater = !root && !inCheck && !(table.move && isQuiet(table.move));
    const CheckSquares checks = checkSquaresOf(pos);
    MovePicker picker(pos, stack, ply, st, first,
                      inCheck       ? PickerMoves::CheckAnswers
                      : quietsLater ? PickerMoves::CapturesThenQuiets
                                    : PickerMoves::All,
                      &checks);

    TriedMoves tried;
    int bestScore = -kMateScore, legal = 0;
    Move bestMove = 0;
    const int alphaAtEntry = alpha;
    if (root) st.iterationStartNodes = s.nodes;

    MovePruning pruning{pos, checks, depth, staticEval, improving, inCheck};
    // Whether the moves may be pruned at all.
    auto mayPrune = [&] { return !root && legal > 0 && bestScore > -kMateBound && hasPieces(pos, pos.side); };

    while (const Move m =
               picker.next([&] { return mayPrune() && pruning.quietsDropped(legal, tried.quietCount, alpha); })) {
        if (m == excluded || (root && !rootMoveAllowed(wk, m))) continue;
        const bool quiet = isQuiet(m);
        if (mayPrune() && pruning.prunes(picker, m, quiet, legal, tried.quietCount, alpha)) continue;

        const int history = quiet && depth >= kReductionMinDepth ? quietHistory(st, pos, m, ply) : 0;
        if (!makeSearchMove(wk, m)) continue;
        ++legal;
        const bool givesCheck = pos.inCheck != 0;
        if (root && !wk.helper) wk.search->rootMoveBegun(wk, m, legal, depth);

        int extension = m == table.move ? singularExtension : 0;
        if (givesCheck && ply < kCheckExtensionRootDepths * st.rootDepth) extension = std::max(extension, 1);
        const int newDepth = depth - 1 + extension;
        const bool killer = m == st.killers[ply][0] || m == st.killers[ply][1];
        const int r =
            legal > 1 && quiet && depth >= kReductionMinDepth
                ? lateMoveReduction({depth, legal, newDepth, history, pvNode, cutNode, improving, killer, givesCheck})
                : 0;
        const std::uint64_t nodesBefore = s.nodes;
        s.ply = ply + 1;
        const int v = searchChild(wk, alpha, beta, newDepth, r, legal == 1, pvNode, cutNode);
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
        tried.add(m, quiet);
    }
    if (root) st.iterationNodes = s.nodes - st.iterationStartNodes;

    if (legal == 0) return excluded ? alpha : inCheck ? ply - kMateScore : 0;
    if (bestScore >= beta && bestMove) rewardCutoff(st, pos, ply, depth, bestMove, tried);
    if (!excluded) {
        const int bound = bestScore >= beta ? LowerBound : bestScore > alphaAtEntry ? ExactScore : UpperBound;
        wk.tt->store(pos.key, s.hashAge, std::min(depth, kTableDepthMax), scoreToTable(bestScore, ply), bound,
                     bestMove);
    }
    return bestScore;
}
}  // namespace

int strongRoot(SearchWorker& wk, int alpha, int beta, int depth) {
    wk.strong->rootDepth = depth;
    wk.strong->network.computed[0] = false;  // the root may be another position than the last search's
    return search(wk, alpha, beta, depth, false);
}
