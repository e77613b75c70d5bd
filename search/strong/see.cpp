#include "search/strong/see.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"

namespace {
constexpr int kKingExchangeValue = 20000;  // a king that takes into an attack is taken back

int exchangeValue(int piece) { return piece == King ? kKingExchangeValue : pieceValue[piece]; }
}  // namespace

int staticExchange(const Position& pos, Move m) {
    const int from = moveFrom(m), to = moveTo(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);
    Bitboard occ = occupancy(pos) & ~squareBit[from];
    if (captured == EnPassantPawn) occ &= ~squareBit[pos.side == White ? to - 8 : to + 8];
    int gain[40];
    gain[0] = pieceValue[captured];
    int onSquare = promotion ? promotion : movePiece(m);
    if (promotion) gain[0] += pieceValue[promotion] - pieceValue[Pawn];
    Bitboard attackers = attackersTo(pos, to, occ);
    int side = pos.side ^ 1;
    int d = 0;
    for (;;) {
        attackers &= occ;
        const Bitboard own = attackers & pos.pieces[0][side];
        if (!own) break;
        int piece = Pawn;
        while (!(own & pos.pieces[piece][side])) ++piece;
        ++d;
        gain[d] = exchangeValue(onSquare) - gain[d - 1];
        if (std::max(-gain[d - 1], gain[d]) < 0 || d == 38) break;
        occ &= ~squareBit[lowestSquare(own & pos.pieces[piece][side])];
        // Sliders behind the piece that went join in.
        if (piece == Pawn || piece == Bishop || piece == Queen)
            attackers |= bishopTargets(to, occ) & (pos.pieces[Bishop][White] | pos.pieces[Bishop][Black] |
                                                   pos.pieces[Queen][White] | pos.pieces[Queen][Black]);
        if (piece == Rook || piece == Queen)
            attackers |= rookTargets(to, occ) & (pos.pieces[Rook][White] | pos.pieces[Rook][Black] |
                                                 pos.pieces[Queen][White] | pos.pieces[Queen][Black]);
        onSquare = piece;
        side ^= 1;
    }
    // Every gain[d] is a capture that can be made: either side may stop before it.
    for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}

bool exchangeHolds(const Position& pos, Move m) { return exchangeHoldsAtOnce(m) || staticExchange(pos, m) >= 0; }

Bitboard attackedSquares(const Position& pos, int side) {
    const Bitboard occ = occupancy(pos);
    Bitboard attacked = pawnAttackSet(pos.pieces[Pawn][side], side) | kingAttacks[pos.kingSquare[side]];
    for (Bitboard set = pos.pieces[Knight][side]; set; set &= set - 1) attacked |= knightAttacks[lowestSquare(set)];
    for (Bitboard set = pos.pieces[Bishop][side] | pos.pieces[Queen][side]; set; set &= set - 1)
        attacked |= bishopTargets(lowestSquare(set), occ);
    for (Bitboard set = pos.pieces[Rook][side] | pos.pieces[Queen][side]; set; set &= set - 1)
        attacked |= rookTargets(lowestSquare(set), occ);
    return attacked;
}

bool quietMoveUntouchable(const Position& pos, Move m, Bitboard enemyAttacks) {
    const int from = moveFrom(m), to = moveTo(m), enemy = pos.side ^ 1;
    if (enemyAttacks & squareBit[to]) return false;
    // A slider behind the origin, on a line through the target, may take once the piece has gone.
    const Bitboard fromBit = squareBit[from];
    const Bitboard queens = pos.pieces[Queen][enemy];
    if ((bishopRays[to] & fromBit) && (bishopRays[to] & (pos.pieces[Bishop][enemy] | queens))) return false;
    if ((rookRays[to] & fromBit) && (rookRays[to] & (pos.pieces[Rook][enemy] | queens))) return false;
    return true;
}
