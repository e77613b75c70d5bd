#include "movegen/legal.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "core/castling.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// The pieces, of either colour, that stand alone between square k and a slider
// of `straight` (rooks, queens) or `diagonal` (bishops, queens) on a line to k.
Bitboard loneBlockers(int k, Bitboard straight, Bitboard diagonal, Bitboard occ) {
    Bitboard result = 0;
    for (Bitboard snipers = (straight & rookRays[k]) | (diagonal & bishopRays[k]); snipers;) {
        const Bitboard between = betweenSquares[k][popLowest(snipers)] & occ;
        if (between && !(between & (between - 1))) result |= between;
    }
    return result;
}

}  // namespace

bool isLegal(Move m) {
    if (!makeMove(m)) return false;
    takeBack();
    return true;
}

bool isLegalHere(Move m) {
    const int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i)
        if (moveStack[i].move == m) return isLegal(m);
    return false;
}

Move findLegalMove(int from, int to, int promotion) {
    const int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i) {
        const Move m = moveStack[i].move;
        if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion)
            return isLegal(m) ? m : 0;
    }
    return 0;
}

int countLegalMoves(int p, int enough) {
    const int count = generateMoves(p);
    int legal = 0;
    for (int i = plyStart[p]; i < plyStart[p] + count && legal < enough; ++i)
        if (isLegal(moveStack[i].move)) ++legal;
    return legal;
}

void glanceAtPosition(Glance& g) {
    const int s = pos.side, e = s ^ 1;
    const Bitboard occ = occupancy();
    const int enemyKing = pos.kingSquare[e];
    const Bitboard pinned =
        loneBlockers(pos.kingSquare[s], pos.pieces[Rook][e] | pos.pieces[Queen][e],
                     pos.pieces[Bishop][e] | pos.pieces[Queen][e], occ);
    const Bitboard uncovering =
        loneBlockers(enemyKing, pos.pieces[Rook][s] | pos.pieces[Queen][s],
                     pos.pieces[Bishop][s] | pos.pieces[Queen][s], occ);
    g.needsMake = (pinned | uncovering) & pos.pieces[0][s];
    // The enemy king never stands attacked here: set-up refuses such positions
    // and a legal move never leaves its own king attacked.
    const Bitboard diagonal = bishopTargets(enemyKing, occ);
    const Bitboard straight = rookTargets(enemyKing, occ);
    g.checkSquares[0] = 0;
    g.checkSquares[Pawn] = pawnGuard[enemyKing][s];
    g.checkSquares[Knight] = knightAttacks[enemyKing];
    g.checkSquares[Bishop] = diagonal;
    g.checkSquares[Rook] = straight;
    g.checkSquares[Queen] = diagonal | straight;
    g.checkSquares[King] = 0;
}

Verdict glanceAtMove(const Glance& g, Move m) {
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    if ((g.needsMake & squareBit[from]) || (g.checkSquares[piece] & squareBit[to]) ||
        moveCaptured(m) == EnPassantPawn || movePromotion(m) || (piece == King && isCastling(from, to)))
        return Verdict::NeedsMake;
    if (piece == King && squareAttacked(pos, to, pos.side ^ 1, occupancy() ^ squareBit[from]))
        return Verdict::Illegal;
    return Verdict::LegalWithoutCheck;
}

Move firstLegalMove(const Move* allowed, int count) {
    const int generated = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + generated; ++i) {
        const Move m = moveStack[i].move;
        bool wanted = allowed == nullptr;
        for (int k = 0; k < count && !wanted; ++k) wanted = allowed[k] == m;
        if (wanted && isLegal(m)) return m;
    }
    return 0;
}
