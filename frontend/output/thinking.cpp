#include "frontend/output/thinking.h"

#include <cinttypes>
#include <cstdio>

#include "core/movetext.h"
#include "frontend/engine/options.h"
#include "frontend/game/game.h"
#include "frontend/output/movetext.h"
#include "frontend/output/wdl.h"
#include "frontend/protocol/mode.h"
#include "search/search.h"

namespace {
// Floating-point numbers follow the output stream's format: general until
// something has been printed with two fixed decimals, fixed from then on.
bool fixedFloats = false;

void printFloat(float value) {
    if (fixedFloats)
        std::printf("%.2f", double(value));
    else
        std::printf("%g", double(value));
}

bool isMate(int score) { return score > kMateBound || score < -kMateBound; }

int centiseconds(std::int64_t ms) { return int(ms / 10); }

void printLine(const Move* pv, int length) {
    for (int j = 0; j < length; ++j) {
        std::fputs(" ", stdout);
        printMove(pv[j]);
    }
}

// ---- the console

void printConsoleColumns(const IterationReport& r) {
    char nodes[32], time[32];
    formatNodes(r.nodes, nodes);
    formatTime(centiseconds(r.elapsedMs), time);
    std::printf("%3d%7d%s%s", r.depth, r.score, nodes, time);
}

void consoleIteration(const IterationReport& r) {
    printConsoleColumns(r);
    if (r.branchingFactor != 0) {
        fixedFloats = true;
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

void consoleFailHigh(const IterationReport& r) {
    printConsoleColumns(r);
    std::printf("%8s", "*  ");
    printMove(r.cutoffMove);
    std::fputs(r.repeated ? "!!\n" : "!\n", stdout);
}

void consoleStatistics(const SearchResult& r) {
    // Node counts are 64-bit, so the per-second figure cannot overflow; the
    // coarser formula above 20 million nodes is kept where it is defined.
    const std::uint64_t nps = (r.nodes < 20000000 || r.timeCs < 100) ? r.nodes * 100 / std::uint64_t(r.timeCs)
                                                                     : r.nodes / std::uint64_t(r.timeCs / 100);
    std::printf("NPS: %" PRIu64 "\n", nps);
    std::printf("Time: %dcs \n", r.timeCs);
    std::fputs("Branching factor: ", stdout);
    printFloat(r.meanBranching);
    std::fputs("\n", stdout);
    const std::uint64_t share = r.nodes < 100 ? r.nodes / 100 + 1 : r.nodes / 100;
    std::printf("TT cutoffs: %" PRIu64 "%%\n", r.hashCutoffs / share);
    std::printf("Depth: %d\n", r.depth);
}

// ---- xboard

void printPonderMove(const IterationReport& r, const char* before, const char* after) {
    if (r.kind != SearchKind::Ponder) return;
    std::fputs(before, stdout);
    printMove(r.ponderMove);
    std::fputs(after, stdout);
}

void xboardIteration(const IterationReport& r) {
    std::printf("%d %d %d %" PRIu64, r.depth, r.score, centiseconds(r.elapsedMs), r.nodes);
    printPonderMove(r, " (", ")");
    printLine(r.pv, r.pvLength);
    std::fputs(isMate(r.score) ? "#\n" : "\n", stdout);
    std::fflush(stdout);
}

void xboardFailHigh(const IterationReport& r) {
    std::printf("%d %d %d %" PRIu64 " ", r.depth, r.score, centiseconds(r.elapsedMs), r.nodes);
    printPonderMove(r, "(", ") ");
    printMove(r.cutoffMove);
    std::fputs(r.repeated ? "!!\n" : "!\n", stdout);
    std::fflush(stdout);
}

// ---- UCI

// Nodes per second over ms milliseconds (counted as at least 10).
std::uint64_t uciNps(std::uint64_t nodes, std::uint64_t ms) { return nodes * 1000 / (ms < 10 ? 10 : ms); }

const char* boundWord(ScoreBound bound) {
    switch (bound) {
        case ScoreBound::Lower: return " lowerbound";
        case ScoreBound::Upper: return " upperbound";
        case ScoreBound::Exact: break;
    }
    return "";
}

// " wdl W D L" with UCI_ShowWDL: the chances at the score, per mille for the side to move.
void printUciWdl(const IterationReport& r) {
    if (!engineOptions.showWdl) return;
    const Wdl chances = wdlOf(r.score, materialUnits(r.root ? *r.root : gamePosition()));
    std::printf(" wdl %d %d %d", chances.win, chances.draw, chances.loss);
}

// "info depth D seldepth S score cp S|mate M [lowerbound|upperbound] [wdl W D L]
// nodes N nps N time MS hashfull H": the mate distance in moves, positive when
// the side to move mates.
void printUciInfo(const IterationReport& r) {
    const std::uint64_t ms = std::uint64_t(r.elapsedMs);
    const std::uint64_t nps = uciNps(r.nodes, ms);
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
    printUciWdl(r);
    std::printf(" nodes %" PRIu64 " nps %" PRIu64 " time %" PRIu64 " hashfull %d", r.nodes, nps, ms, r.hashFull);
}

// An iteration's line, a root's fail low (the move that was best, with its
// upper bound) or a kept fail high (its line, with its lower bound).
void uciIteration(const IterationReport& r) {
    printUciInfo(r);
    // A mated side to move has no line: no empty "pv" field then.
    if (r.pvLength > 0) std::fputs(" pv", stdout);
    printLine(r.pv, r.pvLength);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// A fail high: its move, whose score is a lower bound.
void uciFailHigh(const IterationReport& r) {
    IterationReport bounded = r;
    bounded.bound = ScoreBound::Lower;
    printUciInfo(bounded);
    std::fputs(" pv ", stdout);
    printMove(r.cutoffMove);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void uciCurrentMove(const CurrentMoveReport& r) {
    std::fputs("info currmove ", stdout);
    printMove(r.move);
    std::printf(" currmovenumber %d\n", r.number);
    std::fflush(stdout);
}

// The search's final count: every node it searched (exactly a "go nodes" limit
// when the tree was larger), with the time it took.
void uciTotals(const SearchResult& r) {
    const std::uint64_t ms = std::uint64_t(r.timeCs) * 10;
    std::printf("info nodes %" PRIu64 " nps %" PRIu64 " time %" PRIu64 " hashfull %d\n", r.nodes, uciNps(r.nodes, ms),
                ms, r.hashFull);
    std::fflush(stdout);
}

class Reporter : public SearchReporter {
  public:
    void started(const SearchLimits& limits) override {
        method_ = limits.method;
        if (consoleMode()) std::fputs("ply  score    nodes    time    bf  principal variation\n", stdout);
    }
    void iteration(const IterationReport& r) override {
        // A stopped depth's kept fail high: the console and xboard show it as
        // their fail-high line, with the strong search (the classic one keeps
        // to its own lines).
        if (r.bound != ScoreBound::Exact && inputMode != InputMode::Uci) {
            if (method_ == SearchMethod::Strong) failHigh(r);
            return;
        }
        switch (inputMode) {
            case InputMode::Console: consoleIteration(r); break;
            case InputMode::Xboard:
                if (game.postThinking) xboardIteration(r);
                break;
            case InputMode::Uci: uciIteration(r); break;
        }
    }
    void failHigh(const IterationReport& r) override {
        switch (inputMode) {
            case InputMode::Console: consoleFailHigh(r); break;
            case InputMode::Xboard:
                if (game.postThinking) xboardFailHigh(r);
                break;
            case InputMode::Uci: uciFailHigh(r); break;
        }
    }
    void failLow(const IterationReport& r) override {
        if (inputMode == InputMode::Uci) uciIteration(r);
    }
    void currentMove(const CurrentMoveReport& r) override {
        if (inputMode == InputMode::Uci) uciCurrentMove(r);
    }
    void finished(const SearchResult& r) override {
        switch (inputMode) {
            case InputMode::Console: consoleStatistics(r); break;
            case InputMode::Xboard: break;
            case InputMode::Uci: uciTotals(r); break;
        }
    }

  private:
    SearchMethod method_ = SearchMethod::Classic;
};
}  // namespace

void useFixedFloats() { fixedFloats = true; }

SearchReporter& thinkingReporter() {
    static Reporter reporter;
    return reporter;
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
