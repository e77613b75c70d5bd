#include "search/strong/quiesce.h"

#include "core/position.h"
#include "eval/strong/strongeval.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strong/movepicker.h"
#include "search/strong/neteval.h"
#include "search/strong/ordering.h"
#include "search/strong/see.h"
#include "search/strong/state.h"
#include "search/strong/tablescore.h"
#include "search/tt.h"

namespace {
constexpr int kDeltaMargin = 200;  // a capture that leaves the score this far below alpha is skipped

// Whether a move is skipped whatever its exchange: an under-promotion, or a
// capture that leaves the score too far below alpha.
bool skippedByValue(Move m, int standPat, int alpha) {
    if (movePromotion(m)) return movePromotion(m) != Queen;
    return standPat + pieceValue[moveCaptured(m)] + kDeltaMargin <= alpha;
}

// Whether every move of [from, end) (the table's move not among them) is skipped,
// by its value or as a capture whose exchange the ordering found losing: then the
// node ends without picking them in turn and looking at their exchanges.
bool restSkipped(const MoveEntry* from, const MoveEntry* end, int standPat, int alpha) {
    for (const MoveEntry* e = from; e < end; ++e)
        if (!skippedByValue(e->move, standPat, alpha) && !belowGoodCaptures(e->score)) return false;
    return true;
}
}  // namespace

int strongQuiesce(SearchWorker& wk, int alpha, int beta) {
    SearchState& s = wk.s;
    StrongState& st = *wk.strong;
    Board& board = wk.board;
    const Position& pos = board.pos;
    MoveStack& stack = wk.stack;
    const int ply = s.ply;
    s.pvLength[ply] = ply;
    if (periodicCheckStops(wk) || nodeLimitReached(wk)) return 0;
    ++s.nodes;
    if (ply > s.selDepth) s.selDepth = ply;
    const bool inCheck = pos.inCheck != 0;
    if (ply >= kMaxPly - 1) return inCheck ? 0 : strongEvaluation(wk.limits.network, pos, st, ply);
    if (bareMaterial(pos)) return 0;
    const bool pvNode = beta - alpha > 1;

    // A position that stands at beta or above without a capture ends before the
    // table is looked at: about two in five end so, and most of them would
    // otherwise wait for the table's memory.
    int standPat = 0;
    if (!inCheck) {
        standPat = strongEvaluation(wk.limits.network, pos, st, ply);
        if (standPat >= beta) return standPat;
    }

    HashEntry entry{};
    const bool hit = wk.tt->find(pos.key, entry);
    const Move tableMove = hit ? entry.move : 0;
    if (hit && !pvNode) {
        const int score = scoreFromTable(infoScore(entry.info), ply);
        const int bound = infoBound(entry.info);
        if (bound == ExactScore || (bound == LowerBound && score >= beta) || (bound == UpperBound && score <= alpha))
            return score;
    }

    int best = ply - kMateScore;
    if (!inCheck) {
        if (standPat > alpha) alpha = standPat;
        best = standPat;
    }
    st.killers[ply + 1][0] = st.killers[ply + 1][1] = 0;
    const int alphaAtEntry = alpha;
    Move bestMove = 0;
    int legal = 0;
    bool stopped = false;
    // Searches m; true when the node is over (beta reached, or the search stopped).
    const auto searched = [&](Move m) {
        st.pieceSquare[ply] = pieceSquareOf(pos.side, movePiece(m), moveTo(m));
        // The child's table entry and kept score are on their way while the move is made.
        const HashKey next = keyAfter(pos, m);
        wk.tt->prefetch(next);
        prefetchStrongScore(st.eval, next);
        noteMoveForNetwork(st, ply, m);
        if (!makeMove(board, m)) return false;
        ++legal;
        s.ply = ply + 1;
        const int v = -strongQuiesce(wk, -beta, -alpha);
        takeBack(board);
        s.ply = ply;
        if (s.stopSearch) return stopped = true;
        if (v > best) {
            best = v;
            if (v > alpha) {
                bestMove = m;
                if (pvNode) updatePv(s, ply, m);
                if (v >= beta) return true;
                alpha = v;
            }
        }
        return false;
    };

    // The table's capture comes first, and before the captures are generated:
    // when it reaches beta they never are. The exchange is looked at here, as
    // the ordering looks at every other capture's.
    const bool tableFirst =
        !inCheck && tableMove && (moveCaptured(tableMove) || movePromotion(tableMove)) && isGenerated(pos, tableMove);
    bool over = false;
    stack.plyStart[ply + 1] = stack.plyStart[ply];  // the child's list starts where this one will
    if (tableFirst && !skippedByValue(tableMove, standPat, alpha) && exchangeHolds(pos, tableMove))
        over = searched(tableMove);
    if (!over) {
        MovePicker picker(pos, stack, ply, st, tableMove, inCheck ? PickerMoves::CheckAnswers : PickerMoves::Captures,
                          nullptr);
        while (const Move m = picker.next()) {
            if (!inCheck) {
                // Out of check the table's move is in the list only when tableFirst.
                if (m == tableMove) continue;  // searched or skipped above
                if (skippedByValue(m, standPat, alpha) || belowGoodCaptures(picker.lastScore())) {
                    // The ordering has weighed every capture's exchange but the table move's.
                    if (restSkipped(picker.restBegin(), picker.restEnd(), standPat, alpha)) break;
                    continue;
                }
            }
            if (searched(m)) break;
        }
    }
    if (stopped) return 0;
    if (inCheck && legal == 0) return ply - kMateScore;
    const int bound = best >= beta ? LowerBound : best > alphaAtEntry ? ExactScore : UpperBound;
    wk.tt->store(pos.key, s.hashAge, 0, scoreToTable(best, ply), bound, bestMove);
    return best;
}
