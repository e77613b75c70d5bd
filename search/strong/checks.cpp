#include "search/strong/checks.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"
#include "movegen/legal.h"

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

namespace {
// The quiet moves of the side's pieces of one kind that check directly, by
// square. Only a slider on a line with the enemy king may check from a square
// it does not attack the king from now (beyond where it stands): its targets
// are all asked about.
template <int Piece>
MoveEntry* addCheckingMovesOf(const Position& pos, const CheckSquares& cs, Bitboard occ, MoveEntry* out) {
    const Bitboard kingLines = bishopRays[cs.king] | rookRays[cs.king];
    for (Bitboard b = pos.pieces[Piece][pos.side]; b;) {
        const int from = popLowest(b);
        Bitboard t = pieceTargets<Piece>(from, occ) & ~occ;
        if (Piece == Knight || !(kingLines & squareBit[from])) t &= cs.of[Piece];
        while (t) {
            const Move m = packMove(Piece, from, popLowest(t));
            if (givesDirectCheck(pos, cs, m)) (out++)->move = m;
        }
    }
    return out;
}
}  // namespace

int generateCheckingQuiets(const Position& pos, const CheckSquares& cs, MoveEntry* out) {
    MoveEntry* const begin = out;
    const int side = pos.side;
    const Bitboard occ = occupancy(pos), empty = ~occ;
    out = addCheckingMovesOf<Knight>(pos, cs, occ, out);
    out = addCheckingMovesOf<Bishop>(pos, cs, occ, out);
    out = addCheckingMovesOf<Rook>(pos, cs, occ, out);
    out = addCheckingMovesOf<Queen>(pos, cs, occ, out);
    // The king never checks directly, castling included (its word is the king's).
    const Bitboard pawns = pos.pieces[Pawn][side];
    const int forward = pawnStepForward(side);
    for (Bitboard t = pawnPush(pawns, side) & empty & ~(kRank1 | kRank8) & cs.of[Pawn]; t;) {
        const int to = popLowest(t);
        (out++)->move = packMove(Pawn, to - forward, to);
    }
    const Bitboard step1 = pawnPush(pawns & (side == White ? kRank2 : kRank7), side) & empty;
    for (Bitboard t = pawnPush(step1, side) & empty & cs.of[Pawn]; t;) {
        const int to = popLowest(t);
        (out++)->move = packMove(Pawn, to - 2 * forward, to);
    }
    return int(out - begin);
}
