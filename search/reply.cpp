#include "search/reply.h"

#include "eval/eval.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/strategy.h"
#include "search/strong/see.h"
#include "search/tt.h"

namespace {
// The side to move's reply with the best exchange balance plus the evaluation
// after it (less the material the move itself changes, which the balance
// counts already), by the search's own evaluation; 0 when it has no legal move.
Move replyAtAGlance(SearchWorker& wk) {
    Board& board = wk.board;
    MoveEntry moves[kMaxMovesPerPly];
    const int count = generateMoves(board.pos, moves);
    Move best = 0;
    int bestValue = 0;
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i].move;
        const int exchange = staticExchange(board.pos, m);
        if (!makeMove(board, m)) continue;
        const int after = wk.strategy->evaluate(wk, board.pos);
        takeBack(board);
        const int promotion = movePromotion(m);
        const int material = pieceValue[moveCaptured(m)] + (promotion ? pieceValue[promotion] - pieceValue[Pawn] : 0);
        const int value = exchange - after - material;
        if (!best || value > bestValue) {
            best = m;
            bestValue = value;
        }
    }
    return best;
}
}  // namespace

Move expectedReplyOf(SearchWorker& wk, const SearchResult& r, const Line& lastComplete) {
    if (!r.bestMove) return 0;
    if (r.pvLength >= 2 && r.pv[0] == r.bestMove) return r.pv[1];
    if (lastComplete.length >= 2 && lastComplete.pv[0] == r.bestMove) return lastComplete.pv[1];
    Board& board = wk.board;
    if (!makeMove(board, r.bestMove)) return 0;
    HashEntry e;
    Move reply = 0;
    if (wk.tt->find(board.pos.key, e) && e.move && isLegalHere(board.pos, e.move)) reply = e.move;
    if (!reply) reply = replyAtAGlance(wk);
    takeBack(board);
    return reply;
}
