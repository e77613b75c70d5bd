#include "search/thinkoutput.h"

#include <cinttypes>
#include <cstdio>

#include "core/movetext.h"
#include "core/platform.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"

namespace {
bool fixedFloats = false;

bool isMate(int score) { return score > kMateBound || score < -kMateBound; }

void printConsoleColumns(int depth, int score) {
    char nodes[32], time[32];
    formatNodes(search.nodes, nodes);
    formatTime(searchElapsedCs(), time);
    std::printf("%3d%7d%s%s", depth, score, nodes, time);
}

// "info depth D score cp S|mate M [lowerbound] nodes N nps N time MS hashfull H": the
// mate distance in moves, positive when the side to move mates.
void printUciInfo(int depth, int score, bool lowerBound) {
    const std::uint64_t ms = std::uint64_t(clockMs() - searchStartMs);
    const std::uint64_t nps = search.nodes * 1000 / (ms < 10 ? 10 : ms);
    std::printf("info depth %d seldepth %d score ", depth, search.selDepth);
    if (score > kMateBound)
        std::printf("mate %d", (kMateScore - score + 1) / 2);
    else if (score < -kMateBound)
        std::printf("mate %d", -((kMateScore + score) / 2));
    else
        std::printf("cp %d", score);
    std::printf("%s nodes %" PRIu64 " nps %" PRIu64 " time %" PRIu64 " hashfull %d",
                lowerBound ? " lowerbound" : "", search.nodes, nps, ms, hashFull());
}

void printPonderMove(const char* before, const char* after) {
    if (searchLimits.kind != SearchKind::Ponder) return;
    std::fputs(before, stdout);
    printMove(searchLimits.ponderMove);
    std::fputs(after, stdout);
}
}  // namespace

void useFixedFloats() { fixedFloats = true; }

void printFloat(float value) {
    if (fixedFloats)
        std::printf("%.2f", double(value));
    else
        std::printf("%g", double(value));
}

void formatNodes(std::uint64_t nodes, char* out) {
    if (nodes < 1000000)
        std::sprintf(out, "%9" PRIu64, nodes);
    else if (nodes < 10000000)
        std::sprintf(out, "%8" PRIu64 "K", nodes / 1000);
    else
        std::sprintf(out, "%8" PRIu64 "M", nodes / 1000000);
}

void formatTime(int cs, char* out) {
    if (cs < 1000)
        std::sprintf(out, "%6dcs", cs);
    else if (cs < 6000)
        std::sprintf(out, "%7ds", cs / 100);
    else
        std::sprintf(out, "%4dm%02ds", cs / 6000, (cs % 6000) / 100);
}

void printThinkingHeader() {
    std::fputs("ply  score    nodes    time    bf  principal variation\n", stdout);
}

void printIteration(int depth, int score) {
    const SearchState& s = search;
    if (searchLimits.output == ThinkingOutput::Silent) return;
    if (searchLimits.output == ThinkingOutput::Uci) {
        printUciInfo(depth, score, false);
        // A mated side to move has no line: no empty "pv" field then.
        if (s.pvLength[0] > 0) std::fputs(" pv", stdout);
        for (int j = 0; j < s.pvLength[0]; ++j) {
            std::fputs(" ", stdout);
            printMove(s.pv[0][j]);
        }
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return;
    }
    if (searchLimits.output == ThinkingOutput::Protocol) {
        std::printf("%d %d %d %" PRIu64, depth, score, searchElapsedCs(), s.nodes);
        printPonderMove(" (", ")");
        for (int j = 0; j < s.pvLength[0]; ++j) {
            std::fputs(" ", stdout);
            printMove(s.pv[0][j]);
        }
        std::fputs(isMate(score) ? "#\n" : "\n", stdout);
        std::fflush(stdout);
        return;
    }
    printConsoleColumns(depth, score);
    if (s.branchingFactor != 0) {
        useFixedFloats();
        std::printf("%6.2f", double(s.branchingFactor));
    } else {
        std::printf("%6s", "*");
    }
    std::fputs(" ", stdout);
    for (int j = 0; j < s.pvLength[0]; ++j) {
        std::fputs(" ", stdout);
        if (j != 0 && j % 8 == 0) std::fputs("\n\t\t\t\t   ", stdout);
        printMove(s.pv[0][j]);
    }
    std::fputs(isMate(score) ? "#\n" : "\n", stdout);
}

void printFailHigh(int depth, int score, bool repeated) {
    const SearchState& s = search;
    if (searchLimits.output == ThinkingOutput::Silent) return;
    if (searchLimits.output == ThinkingOutput::Uci) {
        printUciInfo(depth, score, true);
        std::fputs(" pv ", stdout);
        printMove(s.rootCutoffMove);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return;
    }
    if (searchLimits.output == ThinkingOutput::Protocol) {
        std::printf("%d %d %d %" PRIu64 " ", depth, score, searchElapsedCs(), s.nodes);
        printPonderMove("(", ") ");
    } else {
        printConsoleColumns(depth, score);
        std::printf("%8s", "*  ");
    }
    printMove(s.rootCutoffMove);
    std::fputs(repeated ? "!!\n" : "!\n", stdout);
    if (searchLimits.output == ThinkingOutput::Protocol) std::fflush(stdout);
}

void printStatistics() {
    const SearchState& s = search;
    // Node counts are 64-bit, so the per-second figure cannot overflow; the
    // coarser formula above 20 million nodes is kept where it is defined.
    std::uint64_t nps = (s.nodes < 20000000 || searchTime < 100)
                            ? s.nodes * 100 / std::uint64_t(searchTime)
                            : s.nodes / std::uint64_t(searchTime / 100);
    std::printf("NPS: %" PRIu64 "\n", nps);
    std::printf("Time: %dcs \n", searchTime);
    std::fputs("Branching factor: ", stdout);
    printFloat(s.branchingSum);
    std::fputs("\n", stdout);
    std::uint64_t share = s.nodes < 100 ? s.nodes / 100 + 1 : s.nodes / 100;
    std::printf("TT cutoffs: %" PRIu64 "%%\n", s.hashCutoffs / share);
    std::printf("Depth: %d\n", s.depthReached);
}
