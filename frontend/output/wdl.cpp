#include "frontend/output/wdl.h"

#include <algorithm>
#include <cmath>

#include "core/bits.h"
#include "search/search.h"

namespace {
// Material units of each piece code (none for the king).
constexpr int kUnits[] = {0, 1, 3, 3, 5, 9, 0};

double logistic(double t) { return 1 / (1 + std::exp(-t)); }
}  // namespace

Wdl wdlOf(int score, int material) {
    using namespace wdl;
    if (score > kMateBound) return {kPerMille, 0, 0};
    if (score < -kMateBound) return {0, 0, kPerMille};
    const double s = std::clamp(score, -kClipCp, kClipCp);
    const double x = double(std::clamp(material, 0, kMaterialMax)) / kMaterialMax;
    const double a = kA0 + (kA1 + kA2 * x) * x;
    const double b = kB0 + (kB1 + kB2 * x) * x;
    const int win = int(std::lround(kPerMille * logistic((s - a) / b)));
    const int loss = int(std::lround(kPerMille * logistic((-s - a) / b)));
    // a > 0 over the whole range keeps P(win) + P(loss) below 1, so the two rounded
    // figures add up to less than 1001: the draw is never negative.
    return {win, kPerMille - win - loss, loss};
}

int materialUnits(const Position& pos) {
    int units = 0;
    for (int piece = Pawn; piece <= Queen; ++piece)
        units += kUnits[piece] * (popCount(pos.pieces[piece][White]) + popCount(pos.pieces[piece][Black]));
    return units;
}
