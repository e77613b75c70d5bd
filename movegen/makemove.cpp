#include "movegen/makemove.h"

#include <cassert>

#include "core/attacks.h"
#include "core/castling.h"
#include "core/keys.h"
#include "core/position.h"

namespace {
inline void toggle(Position& p, int piece, int colour, Bitboard bits) {
    p.pieces[0][colour] ^= bits;
    p.pieces[piece][colour] ^= bits;
}

// The rook's jump of castling m by colour s; the rook may start or land on a
// square of the king's move. (Out of line, as castling is rare: make move
// stays small enough to have its attack tests inlined.)
[[gnu::noinline]] void moveCastlingRook(Position& p, Move m, int s) {
    const int rookFrom = castlingRookFrom(m), rookTo = castlingRookTo(m);
    toggle(p, Rook, s, squareBit[rookFrom] ^ squareBit[rookTo]);
    p.key ^= pieceKey[Rook][s][rookFrom] ^ pieceKey[Rook][s][rookTo];
}
}  // namespace

bool makeMove(Board& b, Move m) {
    Position& p = b.pos;
    const int s = p.side, e = s ^ 1;
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);
    const Bitboard occBefore = p.pieces[0][White] | p.pieces[0][Black];
    // Builds with assertions (the checking builds) stop at a move made on a
    // board it was not generated for.
    assert(
        (p.pieces[piece][s] & squareBit[from]) &&
        (captured == EnPassantPawn ? to == p.epSquare : captured == 0 || (p.pieces[captured][e] & squareBit[to]) != 0));

    *b.undo = p;

    // (A Chess960 king may castle without leaving its square: from and to are then one.)
    toggle(p, piece, s, squareBit[from] ^ squareBit[to]);
    p.key ^= pieceKey[piece][s][from] ^ pieceKey[piece][s][to];

    if (promotion) {
        p.pieces[Pawn][s] ^= squareBit[to];
        p.pieces[promotion][s] ^= squareBit[to];
        p.key ^= pieceKey[Pawn][s][to] ^ pieceKey[promotion][s][to];
        p.material[s] += pieceValue[promotion] - pieceValue[Pawn];
    }

    if (captured == EnPassantPawn) {
        const int q = p.epSquare - pawnStepForward(s);
        toggle(p, Pawn, e, squareBit[q]);
        p.key ^= pieceKey[Pawn][e][q];
        p.material[e] -= pieceValue[Pawn];
    } else if (captured) {
        toggle(p, captured, e, squareBit[to]);
        p.key ^= pieceKey[captured][e][to];
        p.material[e] -= pieceValue[captured];
    }

    const int oldCastling = p.castling;

    if (piece == King) {
        p.kingSquare[s] = to;
        if (isCastlingMove(m)) moveCastlingRook(p, m, s);
        p.castling &= s == White ? ~kWhiteRights : ~kBlackRights;
    }

    const int k = p.kingSquare[s];
    const Bitboard occAfter = p.pieces[0][White] | p.pieces[0][Black];
    // A move can only expose its own king if it starts on a line through the
    // king, unless the king itself moves, the side was in check, or a second
    // pawn leaves the board (en passant). The empty-board rays come first: most
    // moves start off every line through the king and need no lookup at all.
    bool illegal;
    if (p.inCheck || piece == King || captured == EnPassantPawn) {
        illegal = squareAttacked(p, k, e, occAfter);
    } else if ((bishopRays[k] | rookRays[k]) & squareBit[from]) {
        // Only a slider on the line through the vacated square can now reach the king.
        const Bitboard straight = p.pieces[Rook][e] | p.pieces[Queen][e];
        const Bitboard diagonal = p.pieces[Bishop][e] | p.pieces[Queen][e];
        illegal = (rookRays[k] & squareBit[from])
                      ? (rookTargets(k, occBefore) & squareBit[from]) && (rookTargets(k, occAfter) & straight)
                      : (bishopTargets(k, occBefore) & squareBit[from]) && (bishopTargets(k, occAfter) & diagonal);
    } else {
        illegal = false;
    }
    if (illegal) {
        p = *b.undo;
        return false;
    }
    ++b.undo;

    if (p.epSquare != NoSquare) p.key ^= epKey[p.epSquare];
    p.moveNumber += s;
    ++p.fifty;
    ++p.movesMade;
    if (piece == Pawn || captured) p.fifty = 0;
    p.epSquare = NoSquare;

    // A double step leaves an en passant square only when an enemy pawn can take.
    if (piece == Pawn && (to - from == 16 || from - to == 16) && (sideNeighbours[to] & p.pieces[Pawn][e])) {
        p.key ^= epKey[to];
        p.epSquare = to - pawnStepForward(s);
    }

    p.side = e;
    p.castling &= rightsKeptAfter(p, from, to);
    p.key ^= sideKey;
    if (p.castling != oldCastling) p.key ^= castleKey[oldCastling] ^ castleKey[p.castling];
    p.inCheck = squareAttacked(p, p.kingSquare[e], s, occAfter);
    return true;
}

HashKey keyAfter(const Position& p, Move m) {
    const int s = p.side, e = s ^ 1;
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);
    HashKey key = p.key ^ sideKey ^ pieceKey[piece][s][from] ^ pieceKey[piece][s][to];
    if (promotion) key ^= pieceKey[Pawn][s][to] ^ pieceKey[promotion][s][to];
    if (captured == EnPassantPawn)
        key ^= pieceKey[Pawn][e][p.epSquare - pawnStepForward(s)];
    else if (captured)
        key ^= pieceKey[captured][e][to];
    if (piece == King && isCastlingMove(m))
        key ^= pieceKey[Rook][s][castlingRookFrom(m)] ^ pieceKey[Rook][s][castlingRookTo(m)];
    if (p.epSquare != NoSquare) key ^= epKey[p.epSquare];
    if (piece == Pawn && (to - from == 16 || from - to == 16) && (sideNeighbours[to] & p.pieces[Pawn][e]))
        key ^= epKey[to];
    int castling = p.castling;
    if (piece == King) castling &= s == White ? ~kWhiteRights : ~kBlackRights;
    castling &= rightsKeptAfter(p, from, to);
    if (castling != p.castling) key ^= castleKey[p.castling] ^ castleKey[castling];
    return key;
}

bool takeBack(Board& b) {
    if (b.undo == b.first) return false;
    b.pos = *--b.undo;
    return true;
}

void makeNullMove(Board& b) {
    Position& p = b.pos;
    *b.undo++ = p;
    if (p.epSquare != NoSquare) p.key ^= epKey[p.epSquare];
    p.key ^= sideKey;
    p.moveNumber += p.side;
    p.fifty = 0;
    p.side ^= 1;
    ++p.movesMade;
    p.epSquare = NoSquare;
}
