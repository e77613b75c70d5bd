#include "movegen/perft.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/castling.h"
#include "core/platform.h"
#include "core/position.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// The board and the move lists of one count.
struct Run {
    Board board;
    MoveStack stack;
    Position records[kMaxPly + 1];
    PerftCounters c{};
    explicit Run(const Position& pos) {
        startBoard(board, pos, records, kMaxPly + 1);
        stack.plyStart[0] = 0;
    }
};

// The statistics of a last move that has been made (m is on the board).
void countMadeLeaf(Run& r, Move m) {
    PerftCounters& c = r.c;
    if (r.board.pos.inCheck) {
        ++c.checks;
        if (countLegalMoves(r.board.pos, 1) == 0) ++c.mates;
    }
    if (moveCaptured(m)) {
        ++c.captures;
        if (moveCaptured(m) == EnPassantPawn) ++c.enPassant;
    }
    if (movePromotion(m)) ++c.promotions;
    if (isCastlingMove(m)) ++c.castlings;
    ++c.nodes;
}

void countMade(Run& r, Move m) {
    if (!makeMove(r.board, m)) return;
    countMadeLeaf(r, m);
    takeBack(r.board);
}

// Makes and counts the moves of `piece` from `from` onto every square of targets.
void countEachMade(Run& r, int piece, int from, Bitboard targets) {
    const Position& pos = r.board.pos;
    const int enemy = pos.side ^ 1;
    while (targets) {
        const int to = popLowest(targets);
        countMade(r, packMove(piece, from, to, capturedOn(pos, to, enemy)));
    }
}

// Makes and counts pawn moves onto every square of targets, each from the square
// `step` behind it; a move onto the last rank is four promotions.
void countPawnMovesMade(Run& r, Bitboard targets, int step) {
    const Position& pos = r.board.pos;
    const int enemy = pos.side ^ 1;
    while (targets) {
        const int to = popLowest(targets);
        const int from = to - step, captured = capturedOn(pos, to, enemy);
        if (squareBit[to] & (kRank1 | kRank8)) {
            constexpr int kPromotions[4] = {Queen, Rook, Bishop, Knight};
            for (int promotion : kPromotions) countMade(r, packMove(Pawn, from, to, captured, promotion));
        } else {
            countMade(r, packMove(Pawn, from, to, captured));
        }
    }
}

// Counts moves onto `targets` without making them: every one is legal and gives no check.
void countUnmade(Bitboard targets, Bitboard enemy, PerftCounters& c) {
    c.nodes += std::uint64_t(popCount(targets));
    c.captures += std::uint64_t(popCount(targets & enemy));
}

// Knight, bishop, rook or queen moves: the pieces a glance cannot judge and the
// moves onto check squares are made, the others counted by their target sets.
template <int Piece>
void countPieceMoves(Run& r, const Glance& g, Bitboard occ) {
    const Position& pos = r.board.pos;
    PerftCounters& c = r.c;
    const int s = pos.side;
    const Bitboard own = pos.pieces[0][s], enemy = pos.pieces[0][s ^ 1];
    for (Bitboard b = pos.pieces[Piece][s]; b;) {
        const int from = popLowest(b);
        const Bitboard targets = pieceTargets<Piece>(from, occ) & ~own;
        if (g.needsMake & squareBit[from]) {
            countEachMade(r, Piece, from, targets);
        } else {
            countEachMade(r, Piece, from, targets & g.checkSquares[Piece]);
            countUnmade(targets & ~g.checkSquares[Piece], enemy, c);
        }
    }
}

// One kind of pawn move (push, double step, capture one way) given as the target
// squares of the pawns a glance can judge and of those it cannot.
void countPawnTargets(Run& r, const Glance& g, Bitboard free, Bitboard held, int step) {
    const Position& pos = r.board.pos;
    const Bitboard enemy = pos.pieces[0][pos.side ^ 1];
    const Bitboard madeTargets = (kRank1 | kRank8) | g.checkSquares[Pawn];
    countPawnMovesMade(r, held | (free & madeTargets), step);
    countUnmade(free & ~madeTargets, enemy, r.c);
}

// Makes and counts the castlings of a Chess960 position (out of line: the
// last ply's standard count stays as small as it was).
[[gnu::noinline]] void countChess960Castling(Run& r) {
    const Position& pos = r.board.pos;
    const int s = pos.side;
    for (int wing = kKingSide; wing <= kQueenSide; ++wing) {
        const CastlingRule rule = castlingRuleOf(pos, s, wing);
        if (castlingAllowed(pos, rule, s ^ 1, occupancy(pos))) countMade(r, castlingMove(pos, rule));
    }
}

// The last ply, counted mostly without making or even listing the moves. When
// the side to move is in check every move is made and judged by make move;
// otherwise a glance at pins and check lines (movegen/legal.h) tells which moves
// need making: those of pinned pieces and of pieces that may uncover a check,
// moves onto check squares, promotions, en passant captures and castlings.
// The others are legal and give no check, and are counted from their target
// sets; a king move is tested against the enemy's attacks.
void countLastPly(Run& r, int p) {
    const Position& pos = r.board.pos;
    PerftCounters& c = r.c;
    if (pos.inCheck) {
        const int end = r.stack.plyStart[p] + generateMovesAt(pos, r.stack, p);
        for (int i = r.stack.plyStart[p]; i < end; ++i) countMade(r, r.stack.moves[i].move);
        return;
    }
    Glance g;
    glanceAtPosition(pos, g);
    const int s = pos.side, e = s ^ 1;
    const Bitboard occ = occupancy(pos), empty = ~occ;
    const Bitboard own = pos.pieces[0][s], enemy = pos.pieces[0][e];

    countPieceMoves<Knight>(r, g, occ);
    countPieceMoves<Bishop>(r, g, occ);
    countPieceMoves<Rook>(r, g, occ);
    countPieceMoves<Queen>(r, g, occ);

    const int king = pos.kingSquare[s];
    const Bitboard kingTargets = kingAttacks[king] & ~own;
    if (g.needsMake & squareBit[king]) {
        countEachMade(r, King, king, kingTargets);
    } else {
        countEachMade(r, King, king, kingTargets & g.checkSquares[King]);
        for (Bitboard t = kingTargets & ~g.checkSquares[King]; t;) {
            const int to = popLowest(t);
            if (squareAttacked(pos, to, e, occ ^ squareBit[king])) continue;
            ++c.nodes;
            if (enemy & squareBit[to]) ++c.captures;
        }
    }
    if (pos.chess960)
        countChess960Castling(r);
    else
        for (const CastlingRule& rule : kCastlingRules[s])
            if (castlingAllowed(pos, rule, e, occ)) countMade(r, packMove(King, king, rule.kingTo, 0));

    const Bitboard pawns = pos.pieces[Pawn][s];
    const Bitboard free = pawns & ~g.needsMake, held = pawns & g.needsMake;
    const Bitboard startRank = s == White ? kRank2 : kRank7;
    const int forward = pawnStepForward(s);
    countPawnTargets(r, g, pawnPush(free, s) & empty, pawnPush(held, s) & empty, forward);
    countPawnTargets(r, g, pawnPush(pawnPush(free & startRank, s) & empty, s) & empty,
                     pawnPush(pawnPush(held & startRank, s) & empty, s) & empty, 2 * forward);
    countPawnTargets(r, g, pawnCapturesTowardsH(free, s) & enemy, pawnCapturesTowardsH(held, s) & enemy,
                     pawnStepTowardsH(s));
    countPawnTargets(r, g, pawnCapturesTowardsA(free, s) & enemy, pawnCapturesTowardsA(held, s) & enemy,
                     pawnStepTowardsA(s));
    if (pos.epSquare != NoSquare) {
        const Bitboard ep = squareBit[pos.epSquare];
        if (pawnCapturesTowardsH(pawns, s) & ep)
            countMade(r, packMove(Pawn, pos.epSquare - pawnStepTowardsH(s), pos.epSquare, EnPassantPawn));
        if (pawnCapturesTowardsA(pawns, s) & ep)
            countMade(r, packMove(Pawn, pos.epSquare - pawnStepTowardsA(s), pos.epSquare, EnPassantPawn));
    }
}

void count(Run& r, int depth, int p) {
    if (depth == 1) {
        countLastPly(r, p);
        return;
    }
    const int end = r.stack.plyStart[p] + generateMovesAt(r.board.pos, r.stack, p);
    for (int i = r.stack.plyStart[p]; i < end; ++i) {
        if (!makeMove(r.board, r.stack.moves[i].move)) continue;
        count(r, depth - 1, p + 1);
        takeBack(r.board);
    }
}
}  // namespace

void perftCount(const Position& pos, int depth, PerftCounters& counters) {
    const auto run = std::make_unique<Run>(pos);  // too large for the stack
    count(*run, depth, 0);
    const PerftCounters& c = run->c;
    counters.nodes += c.nodes;
    counters.captures += c.captures;
    counters.enPassant += c.enPassant;
    counters.checks += c.checks;
    counters.mates += c.mates;
    counters.promotions += c.promotions;
    counters.castlings += c.castlings;
}
