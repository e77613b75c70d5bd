#include "search/strong/see.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"

namespace {
constexpr int kKingExchangeValue = 20000;  // a king that takes into an attack is taken back

int exchangeValue(int piece) { return piece == King ? kKingExchangeValue : pieceValue[piece]; }

// What m's first capture wins: the piece taken, and the promotion's gain.
int firstGain(Move m) {
    const int promotion = movePromotion(m);
    return pieceValue[moveCaptured(m)] + (promotion ? pieceValue[promotion] - pieceValue[Pawn] : 0);
}

// The piece that stands on m's target after it.
int pieceLanded(Move m) { return movePromotion(m) ? movePromotion(m) : movePiece(m); }

// The board before an exchange's first capture of m: without the piece that
// moves (and the pawn taken en passant), so that sliders behind it count.
Bitboard occupancyAfter(const Position& pos, Move m) {
    Bitboard occ = occupancy(pos) & ~squareBit[moveFrom(m)];
    if (moveCaptured(m) == EnPassantPawn) occ &= ~squareBit[pos.side == White ? moveTo(m) - 8 : moveTo(m) + 8];
    return occ;
}

// Side takes on `to` with its cheapest piece of own (its pieces among the
// attackers): the piece leaves occ, the sliders behind it join the attackers.
// Returns the piece.
int takeWithCheapest(const Position& pos, int side, Bitboard own, int to, Bitboard& occ, Bitboard& attackers) {
    int piece = Pawn;
    while (!(own & pos.pieces[piece][side])) ++piece;
    occ &= ~squareBit[lowestSquare(own & pos.pieces[piece][side])];
    if (piece == Pawn || piece == Bishop || piece == Queen)
        attackers |= bishopTargets(to, occ) & (pos.pieces[Bishop][White] | pos.pieces[Bishop][Black] |
                                               pos.pieces[Queen][White] | pos.pieces[Queen][Black]);
    if (piece == Rook || piece == Queen)
        attackers |= rookTargets(to, occ) & (pos.pieces[Rook][White] | pos.pieces[Rook][Black] |
                                             pos.pieces[Queen][White] | pos.pieces[Queen][Black]);
    return piece;
}
}  // namespace

int staticExchange(const Position& pos, Move m) {
    const int to = moveTo(m);
    Bitboard occ = occupancyAfter(pos, m);
    int gain[40];
    gain[0] = firstGain(m);
    int onSquare = pieceLanded(m);
    Bitboard attackers = attackersTo(pos, to, occ);
    int side = pos.side ^ 1;
    int d = 0;
    for (;;) {
        attackers &= occ;
        const Bitboard own = attackers & pos.pieces[0][side];
        if (!own) break;
        ++d;
        gain[d] = exchangeValue(onSquare) - gain[d - 1];
        if (std::max(-gain[d - 1], gain[d]) < 0 || d == 38) break;
        onSquare = takeWithCheapest(pos, side, own, to, occ, attackers);
        side ^= 1;
    }
    // Every gain[d] is a capture that can be made: either side may stop before it.
    for (; d > 0; --d) gain[d - 1] = -std::max(-gain[d - 1], gain[d]);
    return gain[0];
}

bool exchangeAtLeast(const Position& pos, Move m, int threshold) {
    const int to = moveTo(m);
    // The exchange staticExchange works out, decided as soon as it is sure. The
    // side that took last stands margin above what it needs, were the exchange
    // to stop now: the side to move needs threshold, the other side a balance
    // below it (at most threshold - 1 for it). A side takes only when it then
    // stands where it needs to; when that is not so, the last taker has won.
    int taker = pos.side;
    int gain = firstGain(m);
    int margin = gain - threshold;
    if (margin < 0) return false;  // short even when nothing takes back
    int onSquare = exchangeValue(pieceLanded(m));
    if (margin >= onSquare) return true;  // enough even when the piece is lost
    // An enemy pawn, or failing one a knight, takes first, and a piece worth
    // more than the taker above the margin is not won back by what follows.
    const int enemy = pos.side ^ 1;
    const int shortfall = onSquare - margin;
    if (shortfall > pieceValue[Pawn]) {
        if (pawnGuard[to][enemy] & pos.pieces[Pawn][enemy]) return false;
        if (shortfall > pieceValue[Knight] && (knightAttacks[to] & pos.pieces[Knight][enemy])) return false;
    }
    Bitboard occ = occupancyAfter(pos, m);
    Bitboard attackers = attackersTo(pos, to, occ);
    for (;;) {
        const int sideMargin = onSquare - margin - 1;
        if (sideMargin < 0) break;
        const int side = taker ^ 1;
        attackers &= occ;
        const Bitboard own = attackers & pos.pieces[0][side];
        if (!own) break;
        taker = side;
        margin = sideMargin;
        // staticExchange ends its list after a capture that leaves both the side that
        // makes it and its opponent, who could have stopped before it, behind.
        const int before = gain;
        gain = onSquare - before;
        if (std::max(-before, gain) < 0) break;
        onSquare = exchangeValue(takeWithCheapest(pos, side, own, to, occ, attackers));
    }
    return taker == pos.side;
}

bool exchangeHolds(const Position& pos, Move m) { return exchangeHoldsAtOnce(m) || exchangeAtLeast(pos, m, 0); }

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
