#include "movegen/perft.h"

#include <cinttypes>
#include <cstdio>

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

// The last ply, counted mostly without making the moves: a move is made (and so
// judged exactly by make move) when the side to move is in check or when a
// glance at pins and check lines cannot tell its outcome (movegen/legal.h).
void countLastPly(int p, PerftCounters& c) {
    const int n = generateMoves(p);
    const int end = plyStart[p] + n;
    if (pos.inCheck) {
        for (int i = plyStart[p]; i < end; ++i) countMade(moveStack[i].move, p, c);
        return;
    }
    Glance glance;
    glanceAtPosition(glance);
    for (int i = plyStart[p]; i < end; ++i) {
        const Move m = moveStack[i].move;
        switch (glanceAtMove(glance, m)) {
            case Verdict::NeedsMake:
                countMade(m, p, c);
                break;
            case Verdict::Illegal:
                break;
            case Verdict::LegalWithoutCheck:
                if (moveCaptured(m)) ++c.captures;
                ++c.nodes;
                break;
        }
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
