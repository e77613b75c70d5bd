#include "movegen/perft.h"

#include <cinttypes>
#include <cstdio>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/platform.h"
#include "core/position.h"
#include "core/castling.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {
constexpr int kMaxPerftDepth = 5;

// The statistics of a last move that has been made (m is on the board).
void countMadeLeaf(Move m, int p, PerftCounters& c) {
    if (pos.inCheck) {
        ++c.checks;
        if (countLegalMoves(p + 1, 1) == 0) ++c.mates;
    }
    if (moveCaptured(m)) {
        ++c.captures;
        if (moveCaptured(m) == EnPassantPawn) ++c.enPassant;
    }
    if (movePromotion(m)) ++c.promotions;
    if (movePiece(m) == King && isCastling(moveFrom(m), moveTo(m))) ++c.castlings;
    ++c.nodes;
}

void countMade(Move m, int p, PerftCounters& c) {
    if (!makeMove(m)) return;
    countMadeLeaf(m, p, c);
    takeBack();
}

// Makes and counts the moves of `piece` from `from` onto every square of targets.
void countEachMade(int piece, int from, Bitboard targets, int p, PerftCounters& c) {
    const int enemy = pos.side ^ 1;
    while (targets) {
        const int to = popLowest(targets);
        countMade(packMove(piece, from, to, capturedOn(to, enemy)), p, c);
    }
}

// Makes and counts pawn moves onto every square of targets, each from the square
// `step` behind it; a move onto the last rank is four promotions.
void countPawnMovesMade(Bitboard targets, int step, int p, PerftCounters& c) {
    const int enemy = pos.side ^ 1;
    while (targets) {
        const int to = popLowest(targets);
        const int from = to - step, captured = capturedOn(to, enemy);
        if (squareBit[to] & (kRank1 | kRank8)) {
            constexpr int kPromotions[4] = {Queen, Rook, Bishop, Knight};
            for (int promotion : kPromotions) countMade(packMove(Pawn, from, to, captured, promotion), p, c);
        } else {
            countMade(packMove(Pawn, from, to, captured), p, c);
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
void countPieceMoves(const Glance& g, Bitboard occ, int p, PerftCounters& c) {
    const int s = pos.side;
    const Bitboard own = pos.pieces[0][s], enemy = pos.pieces[0][s ^ 1];
    for (Bitboard b = pos.pieces[Piece][s]; b;) {
        const int from = popLowest(b);
        const Bitboard targets = pieceTargets<Piece>(from, occ) & ~own;
        if (g.needsMake & squareBit[from]) {
            countEachMade(Piece, from, targets, p, c);
        } else {
            countEachMade(Piece, from, targets & g.checkSquares[Piece], p, c);
            countUnmade(targets & ~g.checkSquares[Piece], enemy, c);
        }
    }
}

// One kind of pawn move (push, double step, capture one way) given as the target
// squares of the pawns a glance can judge and of those it cannot.
void countPawnTargets(const Glance& g, Bitboard free, Bitboard held, int step, int p,
                      PerftCounters& c) {
    const Bitboard enemy = pos.pieces[0][pos.side ^ 1];
    const Bitboard madeTargets = (kRank1 | kRank8) | g.checkSquares[Pawn];
    countPawnMovesMade(held | (free & madeTargets), step, p, c);
    countUnmade(free & ~madeTargets, enemy, c);
}

// The last ply, counted mostly without making or even listing the moves. When
// the side to move is in check every move is made and judged by make move;
// otherwise a glance at pins and check lines (movegen/legal.h) tells which moves
// need making: those of pinned pieces and of pieces that may uncover a check,
// moves onto check squares, promotions, en passant captures and castlings.
// The others are legal and give no check, and are counted from their target
// sets; a king move is tested against the enemy's attacks.
void countLastPly(int p, PerftCounters& c) {
    if (pos.inCheck) {
        const int end = plyStart[p] + generateMoves(p);
        for (int i = plyStart[p]; i < end; ++i) countMade(moveStack[i].move, p, c);
        return;
    }
    Glance g;
    glanceAtPosition(g);
    plyStart[p + 1] = plyStart[p];  // this level keeps no list
    const int s = pos.side, e = s ^ 1;
    const Bitboard occ = occupancy(), empty = ~occ;
    const Bitboard own = pos.pieces[0][s], enemy = pos.pieces[0][e];

    countPieceMoves<Knight>(g, occ, p, c);
    countPieceMoves<Bishop>(g, occ, p, c);
    countPieceMoves<Rook>(g, occ, p, c);
    countPieceMoves<Queen>(g, occ, p, c);

    const int king = pos.kingSquare[s];
    const Bitboard kingTargets = kingAttacks[king] & ~own;
    if (g.needsMake & squareBit[king]) {
        countEachMade(King, king, kingTargets, p, c);
    } else {
        countEachMade(King, king, kingTargets & g.checkSquares[King], p, c);
        for (Bitboard t = kingTargets & ~g.checkSquares[King]; t;) {
            const int to = popLowest(t);
            if (squareAttacked(pos, to, e, occ ^ squareBit[king])) continue;
            ++c.nodes;
            if (enemy & squareBit[to]) ++c.captures;
        }
    }
    for (const CastlingRule& rule : kCastlingRules[s])
        if (castlingAllowed(rule, e, occ)) countMade(packMove(King, king, rule.kingTo, 0), p, c);

    const Bitboard pawns = pos.pieces[Pawn][s];
    const Bitboard free = pawns & ~g.needsMake, held = pawns & g.needsMake;
    const Bitboard startRank = s == White ? kRank2 : kRank7;
    const int forward = pawnStepForward(s);
    countPawnTargets(g, pawnPush(free, s) & empty, pawnPush(held, s) & empty, forward, p, c);
    countPawnTargets(g, pawnPush(pawnPush(free & startRank, s) & empty, s) & empty,
                     pawnPush(pawnPush(held & startRank, s) & empty, s) & empty, 2 * forward, p, c);
    countPawnTargets(g, pawnCapturesTowardsH(free, s) & enemy, pawnCapturesTowardsH(held, s) & enemy,
                     pawnStepTowardsH(s), p, c);
    countPawnTargets(g, pawnCapturesTowardsA(free, s) & enemy, pawnCapturesTowardsA(held, s) & enemy,
                     pawnStepTowardsA(s), p, c);
    if (pos.epSquare != NoSquare) {
        const Bitboard ep = squareBit[pos.epSquare];
        if (pawnCapturesTowardsH(pawns, s) & ep)
            countMade(packMove(Pawn, pos.epSquare - pawnStepTowardsH(s), pos.epSquare, EnPassantPawn), p, c);
        if (pawnCapturesTowardsA(pawns, s) & ep)
            countMade(packMove(Pawn, pos.epSquare - pawnStepTowardsA(s), pos.epSquare, EnPassantPawn), p, c);
    }
}

void count(int depth, int p, PerftCounters& c) {
    if (depth == 1) {
        countLastPly(p, c);
        return;
    }
    const int n = generateMoves(p);
    const int end = plyStart[p] + n;
    for (int i = plyStart[p]; i < end; ++i) {
        if (!makeMove(moveStack[i].move)) continue;
        count(depth - 1, p + 1, c);
        takeBack();
    }
}
}  // namespace

void perftCount(int depth, PerftCounters& counters) { count(depth, 0, counters); }

void perftTable() {
    int start = clockCs();
    std::uint64_t total = 0;
    std::fputs("Jug     Nodos  Capturas  Al-paso  Jaques  Mates  Promoc.  Enroques  Tiempo(cs)\n", stdout);
    for (int depth = 1; depth <= kMaxPerftDepth; ++depth) {
        PerftCounters c{};
        perftCount(depth, c);
        int elapsed = clockCs() - start;
        std::printf("%3d%10" PRIu64 "%10" PRIu64 "%9" PRIu64 "%8" PRIu64 "%7" PRIu64 "%9" PRIu64
                    "%10" PRIu64 "%12d\n",
                    depth, c.nodes, c.captures, c.enPassant, c.checks, c.mates, c.promotions,
                    c.castlings, elapsed);
        total += c.nodes;
    }
    int elapsed = clockCs() - start;
    // Thousands of nodes per second; a run shorter than a centisecond shows 0.
    std::uint64_t nps = elapsed > 0 ? total / 10 / std::uint64_t(elapsed) : 0;
    std::printf("nps: %" PRIu64 "K\n", nps);
}
