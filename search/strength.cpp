#include "search/strength.h"

#include <cmath>

#include "search/limits.h"

namespace {
// The plan at every 200 points from kMinElo up; ratings between two rows are
// interpolated. The top row is full strength.
struct Row {
    int elo, maxDepth, lines, temperature, maxLoss;
};
constexpr Row kRows[] = {
    {800, 2, 6, 100, 150}, {1000, 3, 6, 110, 160}, {1200, 3, 5, 50, 100},
    {1400, 4, 5, 60, 110}, {1600, 5, 4, 55, 90},   {1800, 5, 4, 20, 40},
    {2000, 7, 3, 12, 30},  {2200, 10, 3, 4, 10},   {kMaxElo, kMaxPly, 1, 0, 0},
};
constexpr int kRowCount = int(sizeof kRows / sizeof kRows[0]);

int between(int a, int b, int num, int den) { return a + (b - a) * num / den; }

// A 64-bit mix of the seed: the next draw of a small generator.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}
}  // namespace

StrengthPlan strengthPlan(int elo) {
    if (elo <= 0 || elo >= kMaxElo) return {false, kMaxPly, 1, 0, 0};
    if (elo < kMinElo) elo = kMinElo;
    int i = 0;
    while (kRows[i + 1].elo <= elo) ++i;
    const Row& a = kRows[i];
    const Row& b = kRows[i + 1];
    const int num = elo - a.elo, den = b.elo - a.elo;
    // The depth and the number of lines change at the next row; the weights glide.
    return {true, a.maxDepth, a.lines, between(a.temperature, b.temperature, num, den),
            between(a.maxLoss, b.maxLoss, num, den)};
}

int chooseLine(const StrengthPlan& plan, const int* scores, int count, std::uint64_t seed) {
    if (!plan.limited || count <= 1 || plan.temperature <= 0) return 0;
    double weights[kMaxMultiPv];
    double total = 0;
    for (int i = 0; i < count; ++i) {
        const int loss = scores[0] - scores[i];
        weights[i] = loss > plan.maxLoss ? 0 : std::exp(-double(loss) / plan.temperature);
        total += weights[i];
    }
    const double r = double(mix(seed) >> 11) / double(1ULL << 53) * total;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i];
        if (r < sum) return i;
    }
    return 0;
}
