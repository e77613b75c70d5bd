/*
 * Prints one line per report while posting is on, either an iteration with its moves or a fail
 * high with its cutoff move. Each line is flushed at once, since a piped stdout would otherwise
 * hold it back.
 */
#include "frontend/output/xboardthinking.h"

#include <cinttypes>
#include <cstdio>

#include "core/timeunits.h"
#include "frontend/output/movetext.h"

namespace {
void printPonderMove(const IterationReport& r, const char* before, const char* after) {
    if (r.kind != SearchKind::Ponder) return;
    std::fputs(before, stdout);
    printMove(r.ponderMove);
    std::fputs(after, stdout);
}
}  // namespace

void XboardThinking::line(const IterationReport& r) {
    if (!posting_) return;
    std::printf("%d %d %" PRId64 " %" PRIu64, r.depth, r.score, csFromMs(r.elapsedMs), r.nodes);
    // The blank leads here because printLine puts its own before each move; failHigh needs it
    // trailing.
    printPonderMove(r, " (", ")");
    printLine(r.pv, r.pvLength);
    std::fputs(isMate(r.score) ? "#\n" : "\n", stdout);
    std::fflush(stdout);
}

void XboardThinking::failHigh(const IterationReport& r) {
    if (!posting_) return;
    std::printf("%d %d %" PRId64 " %" PRIu64 " ", r.depth, r.score, csFromMs(r.elapsedMs), r.nodes);
    printPonderMove(r, "(", ") ");
    printMove(r.cutoffMove);
    std::fputs(r.repeated ? "!!\n" : "!\n", stdout);
    std::fflush(stdout);
}
