#include "frontend/output/ucithinking.h"

#include <cinttypes>
#include <cstdio>

#include "frontend/output/movetext.h"
#include "frontend/output/wdl.h"
#include "search/search.h"

namespace {
// Nodes per second over ms milliseconds (counted as at least 10).
std::uint64_t nodesPerSecond(std::uint64_t nodes, std::uint64_t ms) { return nodes * 1000 / (ms < 10 ? 10 : ms); }

const char* boundWord(ScoreBound bound) {
    switch (bound) {
        case ScoreBound::Lower: return " lowerbound";
        case ScoreBound::Upper: return " upperbound";
        case ScoreBound::Exact: break;
    }
    return "";
}
}  // namespace

// "info depth D seldepth S score cp S|mate M [lowerbound|upperbound] [wdl W D L]
// nodes N nps N time MS hashfull H": the mate distance in moves, positive when
// the side to move mates; " wdl W D L" with UCI_ShowWDL, the chances at the
// score per mille for the side to move.
void UciThinking::printInfo(const IterationReport& r) const {
    const std::uint64_t ms = std::uint64_t(r.elapsedMs);
    const std::uint64_t nps = nodesPerSecond(r.nodes, ms);
    std::printf("info depth %d seldepth %d ", r.depth, r.selDepth);
    if (r.lines > 1) std::printf("multipv %d ", r.line);
    std::fputs("score ", stdout);
    if (r.score > kMateBound)
        std::printf("mate %d", (kMateScore - r.score + 1) / 2);
    else if (r.score < -kMateBound)
        std::printf("mate %d", -((kMateScore + r.score) / 2));
    else
        std::printf("cp %d", r.score);
    std::fputs(boundWord(r.bound), stdout);
    if (showWdl_ && r.root) {
        const Wdl chances = wdlOf(r.score, materialUnits(*r.root));
        std::printf(" wdl %d %d %d", chances.win, chances.draw, chances.loss);
    }
    std::printf(" nodes %" PRIu64 " nps %" PRIu64 " time %" PRIu64 " hashfull %d", r.nodes, nps, ms, r.hashFull);
}

// An iteration's line, a root's fail low (the move that was best, with its
// upper bound) or a kept fail high (its line, with its lower bound).
void UciThinking::iteration(const IterationReport& r) {
    printInfo(r);
    // A mated side to move has no line: no empty "pv" field then.
    if (r.pvLength > 0) std::fputs(" pv", stdout);
    printLine(r.pv, r.pvLength);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// A fail high: its move, whose score is a lower bound.
void UciThinking::failHigh(const IterationReport& r) {
    IterationReport bounded = r;
    bounded.bound = ScoreBound::Lower;
    printInfo(bounded);
    std::fputs(" pv ", stdout);
    printMove(r.cutoffMove);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void UciThinking::currentMove(const CurrentMoveReport& r) {
    std::fputs("info currmove ", stdout);
    printMove(r.move);
    std::printf(" currmovenumber %d\n", r.number);
    std::fflush(stdout);
}

// The search's final count: every node it searched (exactly a "go nodes" limit
// when the tree was larger), with the time it took.
void UciThinking::finished(const SearchResult& r) {
    const std::uint64_t ms = std::uint64_t(r.elapsedMs);
    std::printf("info nodes %" PRIu64 " nps %" PRIu64 " time %" PRIu64 " hashfull %d\n", r.nodes,
                nodesPerSecond(r.nodes, ms), ms, r.hashFull);
    std::fflush(stdout);
}
