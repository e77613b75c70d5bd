#include "search/strong/checks.h"

#include "core/attacks.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"

CheckSquares checkSquaresOf(const Position& pos) {
    CheckSquares cs;
    findCheckSquares(pos, cs.of);
    cs.king = pos.kingSquare[pos.side ^ 1];
    return cs;
}

bool givesDirectCheck(const Position& pos, const CheckSquares& cs, Move m) {
    const int piece = movePromotion(m) ? movePromotion(m) : movePiece(m);
    const int to = moveTo(m), from = moveFrom(m);
    if (cs.of[piece] & squareBit[to]) return true;
    // Only a slider that leaves a square between its target and the king can
    // check through where it stood.
    if (piece < Bishop || piece > Queen || !(betweenSquares[cs.king][to] & squareBit[from])) return false;
    const Bitboard occ = occupancy(pos) & ~squareBit[from];
    const Bitboard targets =
        (piece != Rook ? bishopTargets(to, occ) : 0) | (piece != Bishop ? rookTargets(to, occ) : 0);
    return (targets & squareBit[cs.king]) != 0;
}

int keepForcingMoves(const Position& pos, const CheckSquares& cs, MoveStack& stack, int from, int end) {
    int kept = from;
    for (int i = from; i < end; ++i) {
        const Move m = stack.moves[i].move;
        if (moveCaptured(m) || movePromotion(m) || givesDirectCheck(pos, cs, m)) stack.moves[kept++] = stack.moves[i];
    }
    return kept;
}

int generateCheckingQuiets(const Position& pos, const CheckSquares& cs, MoveEntry* out) {
    // A quiet move checks directly only onto a check square: a slider would
    // need to check from beyond where it stands (its own square the only one
    // between), and then it would check the king already, which no position
    // the search meets has.
    return generateQuietsOnto(pos, cs.of, out);
}
