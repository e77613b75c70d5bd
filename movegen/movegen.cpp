#include "movegen/movegen.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/castling.h"
#include "core/position.h"

namespace {

struct Writer {
    const Position& pos;
    int side, enemy;
    MoveEntry* out;

    void add(int piece, int from, int to, int captured, int promotion = 0) {
        out->move = packMove(piece, from, to, captured, promotion);
        ++out;
    }

    // A pawn reaching the last rank promotes: queen, rook, bishop, knight.
    void addPawnMove(int from, int to, int captured) {
        if (squareBit[to] & (kRank1 | kRank8)) {
            add(Pawn, from, to, captured, Queen);
            add(Pawn, from, to, captured, Rook);
            add(Pawn, from, to, captured, Bishop);
            add(Pawn, from, to, captured, Knight);
        } else {
            add(Pawn, from, to, captured);
        }
    }
};

// Every move of the side's pieces of one kind onto targetMask, by square.
template <int Piece>
void addMovesOf(Writer& w, Bitboard targetMask, Bitboard occ) {
    for (Bitboard b = w.pos.pieces[Piece][w.side]; b;) {
        const int from = popLowest(b);
        for (Bitboard t = pieceTargets<Piece>(from, occ) & targetMask; t;) {
            const int to = popLowest(t);
            w.add(Piece, from, to, capturedOn(w.pos, to, w.enemy));
        }
    }
}

// Piece moves onto targetMask, in the order knights, bishops, rooks, queens, king.
void addPieceMoves(Writer& w, Bitboard targetMask, Bitboard occ) {
    addMovesOf<Knight>(w, targetMask, occ);
    addMovesOf<Bishop>(w, targetMask, occ);
    addMovesOf<Rook>(w, targetMask, occ);
    addMovesOf<Queen>(w, targetMask, occ);
    addMovesOf<King>(w, targetMask, occ);
}

// The same with a mask of targets for each kind of piece.
void addPieceMoves(Writer& w, const Bitboard (&onto)[7], Bitboard occ) {
    addMovesOf<Knight>(w, onto[Knight], occ);
    addMovesOf<Bishop>(w, onto[Bishop], occ);
    addMovesOf<Rook>(w, onto[Rook], occ);
    addMovesOf<Queen>(w, onto[Queen], occ);
    addMovesOf<King>(w, onto[King], occ);
}

// Castling, king-side before queen-side, never out of check; the rook's
// presence is guaranteed by the rights (they go when its square is touched).
// Only castlings whose king lands on kingOnto.
// Chess960 castling (out of line: the standard generator stays as small as it was).
[[gnu::noinline]] void addChess960Castling(Writer& w, Bitboard occ, Bitboard kingOnto) {
    for (int wing = kKingSide; wing <= kQueenSide; ++wing) {
        if (!(w.pos.castling & castlingRight(w.side, wing))) continue;
        const CastlingRule rule = castlingRuleOf(w.pos, w.side, wing);
        if ((kingOnto & squareBit[rule.kingTo]) && castlingAllowed(w.pos, rule, w.enemy, occ)) {
            w.out->move = castlingMove(w.pos, rule);
            ++w.out;
        }
    }
}

void addCastling(Writer& w, Bitboard occ, Bitboard kingOnto = ~Bitboard(0)) {
    if (w.pos.inCheck) return;
    if (w.pos.chess960) {
        addChess960Castling(w, occ, kingOnto);
        return;
    }
    for (const CastlingRule& rule : kCastlingRules[w.side])
        if ((kingOnto & squareBit[rule.kingTo]) && castlingAllowed(w.pos, rule, w.enemy, occ))
            w.add(King, w.pos.kingSquare[w.side], rule.kingTo, 0);
}

// Pawn captures: first towards the h-file, then towards the a-file; the en
// passant square counts as a target.
void addPawnCaptures(Writer& w) {
    const Position& pos = w.pos;
    const Bitboard pawns = pos.pieces[Pawn][w.side];
    const Bitboard targets = pos.pieces[0][w.enemy] | squareBit[pos.epSquare];
    const auto captured = [&](int to) {
        return to == pos.epSquare ? int(EnPassantPawn) : capturedOn(pos, to, w.enemy);
    };
    for (Bitboard hits = pawnCapturesTowardsH(pawns, w.side) & targets; hits;) {
        const int to = popLowest(hits);
        w.addPawnMove(to - pawnStepTowardsH(w.side), to, captured(to));
    }
    for (Bitboard hits = pawnCapturesTowardsA(pawns, w.side) & targets; hits;) {
        const int to = popLowest(hits);
        w.addPawnMove(to - pawnStepTowardsA(w.side), to, captured(to));
    }
}

Writer writerFor(const Position& pos, MoveEntry* out) { return Writer{pos, pos.side, pos.side ^ 1, out}; }

}  // namespace

int generateMoves(const Position& pos, MoveEntry* out) {
    Writer w = writerFor(pos, out);
    const Bitboard occ = occupancy(pos), empty = ~occ;
    addPieceMoves(w, ~pos.pieces[0][w.side], occ);
    addCastling(w, occ);

    const Bitboard pawns = pos.pieces[Pawn][w.side];
    const int forward = pawnStepForward(w.side);
    for (Bitboard t = pawnPush(pawns, w.side) & empty; t;) {
        const int to = popLowest(t);
        w.addPawnMove(to - forward, to, 0);
    }
    const Bitboard starters = pawns & (w.side == White ? kRank2 : kRank7);
    const Bitboard step1 = pawnPush(starters, w.side) & empty;
    for (Bitboard t = pawnPush(step1, w.side) & empty; t;) {
        const int to = popLowest(t);
        w.add(Pawn, to - 2 * forward, to, 0);
    }
    addPawnCaptures(w);
    return int(w.out - out);
}

int generateCaptures(const Position& pos, MoveEntry* out) {
    Writer w = writerFor(pos, out);
    const Bitboard occ = occupancy(pos);
    addPieceMoves(w, pos.pieces[0][w.enemy], occ);

    const int forward = pawnStepForward(w.side);
    for (Bitboard b = pos.pieces[Pawn][w.side] & (w.side == White ? kRank7 : kRank2); b;) {
        const int from = popLowest(b);
        if (!(occ & squareBit[from + forward])) w.addPawnMove(from, from + forward, 0);
    }
    addPawnCaptures(w);
    return int(w.out - out);
}

int generateQuiets(const Position& pos, MoveEntry* out) {
    constexpr Bitboard kEverywhere = ~Bitboard(0);
    constexpr Bitboard everywhere[7] = {0,           kEverywhere, kEverywhere, kEverywhere,
                                        kEverywhere, kEverywhere, kEverywhere};
    return generateQuietsOnto(pos, everywhere, out);
}

int generateQuietsOnto(const Position& pos, const Bitboard (&onto)[7], MoveEntry* out) {
    Writer w = writerFor(pos, out);
    const Bitboard occ = occupancy(pos), empty = ~occ;
    const Bitboard targets[7] = {
        0, 0, onto[Knight] & empty, onto[Bishop] & empty, onto[Rook] & empty, onto[Queen] & empty, onto[King] & empty};
    addPieceMoves(w, targets, occ);
    addCastling(w, occ, onto[King]);

    const Bitboard pawns = pos.pieces[Pawn][w.side];
    const int forward = pawnStepForward(w.side);
    const Bitboard pawnTargets = empty & onto[Pawn];
    for (Bitboard t = pawnPush(pawns, w.side) & pawnTargets & ~(kRank1 | kRank8); t;) {
        const int to = popLowest(t);
        w.add(Pawn, to - forward, to, 0);
    }
    const Bitboard starters = pawns & (w.side == White ? kRank2 : kRank7);
    const Bitboard step1 = pawnPush(starters, w.side) & empty;
    for (Bitboard t = pawnPush(step1, w.side) & pawnTargets; t;) {
        const int to = popLowest(t);
        w.add(Pawn, to - 2 * forward, to, 0);
    }
    return int(w.out - out);
}
