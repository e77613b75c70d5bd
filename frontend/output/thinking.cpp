#include "frontend/output/thinking.h"

#include <cinttypes>
#include <cstdio>

#include "frontend/output/movetext.h"
#include "search/search.h"

namespace {
bool fixedFloats = false;
}  // namespace

void useFixedFloats() { fixedFloats = true; }

void printFloat(float value) {
    if (fixedFloats)
        std::printf("%.2f", double(value));
    else
        std::printf("%g", double(value));
}

bool isMate(int score) { return score > kMateBound || score < -kMateBound; }

void printLine(const Move* pv, int length) {
    for (int j = 0; j < length; ++j) {
        std::fputs(" ", stdout);
        printMove(pv[j]);
    }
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

void FailHighLines::iteration(const IterationReport& r) {
    if (r.bound != ScoreBound::Exact) {
        if (showsKeptFailHigh_) failHigh(r);
        return;
    }
    line(r);
}
