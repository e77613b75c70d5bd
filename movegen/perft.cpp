#include "movegen/perft.h"

#include <cinttypes>
#include <cstdio>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/platform.h"
#include "core/position.h"
#include "movegen/castling.h"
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

// The last ply, counted mostly without making the moves. A move is made (and so
// judged exactly by make move) when the side to move is in check, when it is an
// en passant capture, a castling or a promotion, when it moves a piece pinned to
// its own king or standing between the enemy king and one of its own sliders, or
// when it lands where its piece attacks the enemy king. Every other move gives no
// check, and it is legal unless it is a king move onto an attacked square.
void countLastPly(int p, PerftCounters& c) {
    const int n = generateMoves(p);
    const int end = plyStart[p] + n;
    if (pos.inCheck) {
        for (int i = plyStart[p]; i < end; ++i) countMade(moveStack[i].move, p, c);
        return;
    }
    const int s = pos.side, e = s ^ 1;
    const Bitboard occ = occupancy();
    const int enemyKing = pos.kingSquare[e];
    const Bitboard own = pos.pieces[0][s];
    const Bitboard pinned =
        loneBlockers(pos.kingSquare[s], pos.pieces[Rook][e] | pos.pieces[Queen][e],
                     pos.pieces[Bishop][e] | pos.pieces[Queen][e], occ) & own;
    const Bitboard discovering =
        loneBlockers(enemyKing, pos.pieces[Rook][s] | pos.pieces[Queen][s],
                     pos.pieces[Bishop][s] | pos.pieces[Queen][s], occ) & own;
    const Bitboard madeFrom = pinned | discovering;
    const Bitboard diagonalChecks = bishopTargets(enemyKing, occ);
    const Bitboard straightChecks = rookTargets(enemyKing, occ);
    // [piece]: the squares from which that piece of the side to move attacks the enemy king.
    const Bitboard checkSquares[7] = {0,
                                      pawnGuard[enemyKing][s],
                                      knightAttacks[enemyKing],
                                      diagonalChecks,
                                      straightChecks,
                                      diagonalChecks | straightChecks,
                                      0};
    for (int i = plyStart[p]; i < end; ++i) {
        const Move m = moveStack[i].move;
        const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
        const int captured = moveCaptured(m);
        if ((madeFrom & squareBit[from]) || (checkSquares[piece] & squareBit[to]) ||
            captured == EnPassantPawn || movePromotion(m) ||
            (piece == King && isCastling(from, to))) {
            countMade(m, p, c);
            continue;
        }
        if (piece == King && squareAttacked(pos, to, e, occ ^ squareBit[from])) continue;
        if (captured) ++c.captures;
        ++c.nodes;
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
