#include "frontend/output/perfttable.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "core/platform.h"
#include "core/timeunits.h"
#include "movegen/perft.h"

void printPerftTable(const Position& pos) {
    const std::int64_t startMs = clockMs();
    std::uint64_t total = 0;
    std::fputs("Jug     Nodos  Capturas  Al-paso  Jaques  Mates  Promoc.  Enroques  Tiempo(cs)\n", stdout);
    for (int depth = 1; depth <= kMaxPerftDepth; ++depth) {
        PerftCounters c{};
        perftCount(pos, depth, c);
        const std::int64_t elapsedCs = csFromMs(clockMs() - startMs);
        std::printf("%3d%10" PRIu64 "%10" PRIu64 "%9" PRIu64 "%8" PRIu64 "%7" PRIu64 "%9" PRIu64 "%10" PRIu64
                    "%12" PRId64 "\n",
                    depth, c.nodes, c.captures, c.enPassant, c.checks, c.mates, c.promotions, c.castlings, elapsedCs);
        total += c.nodes;
    }
    const std::int64_t elapsedCs = csFromMs(clockMs() - startMs);
    // Thousands of nodes per second (nodes per millisecond) over the whole
    // centiseconds the table shows; a run shorter than one shows 0.
    const std::uint64_t nps = elapsedCs > 0 ? total / std::uint64_t(msFromCs(elapsedCs)) : 0;
    std::printf("nps: %" PRIu64 "K\n", nps);
}
