#include "frontend/output/perfttable.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "core/platform.h"
#include "movegen/perft.h"

void printPerftTable(const Position& pos) {
    const int start = clockCs();
    std::uint64_t total = 0;
    std::fputs("Jug     Nodos  Capturas  Al-paso  Jaques  Mates  Promoc.  Enroques  Tiempo(cs)\n", stdout);
    for (int depth = 1; depth <= kMaxPerftDepth; ++depth) {
        PerftCounters c{};
        perftCount(pos, depth, c);
        const int elapsed = clockCs() - start;
        std::printf("%3d%10" PRIu64 "%10" PRIu64 "%9" PRIu64 "%8" PRIu64 "%7" PRIu64 "%9" PRIu64 "%10" PRIu64 "%12d\n",
                    depth, c.nodes, c.captures, c.enPassant, c.checks, c.mates, c.promotions, c.castlings, elapsed);
        total += c.nodes;
    }
    const int elapsed = clockCs() - start;
    // Thousands of nodes per second; a run shorter than a centisecond shows 0.
    const std::uint64_t nps = elapsed > 0 ? total / 10 / std::uint64_t(elapsed) : 0;
    std::printf("nps: %" PRIu64 "K\n", nps);
}
