#include "frontend/output/consolethinking.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "core/timeunits.h"
#include "frontend/output/movetext.h"
#include "search/search.h"

namespace {
void printColumns(const IterationReport& r) {
    char nodes[32], time[32];
    formatNodes(r.nodes, nodes);
    formatTime(int(csFromMs(r.elapsedMs)), time);
    std::printf("%3d%7d%s%s", r.depth, r.score, nodes, time);
}
}  // namespace

void ConsoleThinking::started(const SearchLimits& limits) {
    FailHighLines::started(limits);
    std::fputs("ply  score    nodes    time    bf  principal variation\n", stdout);
}

void ConsoleThinking::line(const IterationReport& r) {
    printColumns(r);
    if (r.branchingFactor != 0) {
        useFixedFloats();
        std::printf("%6.2f", double(r.branchingFactor));
    } else {
        std::printf("%6s", "*");
    }
    std::fputs(" ", stdout);
    for (int j = 0; j < r.pvLength; ++j) {
        std::fputs(" ", stdout);
        if (j != 0 && j % 8 == 0) std::fputs("\n\t\t\t\t   ", stdout);
        printMove(r.pv[j]);
    }
    std::fputs(isMate(r.score) ? "#\n" : "\n", stdout);
}

void ConsoleThinking::failHigh(const IterationReport& r) {
    printColumns(r);
    std::printf("%8s", "*  ");
    printMove(r.cutoffMove);
    std::fputs(r.repeated ? "!!\n" : "!\n", stdout);
}

// The statistics of a search, its time in whole centiseconds (at least 1).
void ConsoleThinking::finished(const SearchResult& r) {
    const std::uint64_t cs = std::uint64_t(std::max<std::int64_t>(csFromMs(r.elapsedMs), 1));
    // Node counts are 64-bit, so the per-second figure cannot overflow; the
    // coarser formula above 20 million nodes is kept where it is defined.
    const std::uint64_t nps = (r.nodes < 20000000 || cs < 100) ? r.nodes * 100 / cs : r.nodes / (cs / 100);
    std::printf("NPS: %" PRIu64 "\n", nps);
    std::printf("Time: %" PRIu64 "cs \n", cs);
    std::fputs("Branching factor: ", stdout);
    printFloat(r.meanBranching);
    std::fputs("\n", stdout);
    const std::uint64_t share = r.nodes < 100 ? r.nodes / 100 + 1 : r.nodes / 100;
    std::printf("TT cutoffs: %" PRIu64 "%%\n", r.hashCutoffs / share);
    std::printf("Depth: %d\n", r.depth);
}
