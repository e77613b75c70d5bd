// Playing at a limited strength: what a rating allows the search (how deep it
// may look and how many of the best root moves it weighs) and how it picks a
// move among those lines, with a chance of a weaker line that grows as the
// rating falls, but never a line that loses much more than the best one (no
// piece is ever given away on purpose).
#ifndef TORVO_SEARCH_STRENGTH_H
#define TORVO_SEARCH_STRENGTH_H

#include <cstdint>

struct StrengthPlan {
    bool limited;     // false: full strength, and nothing else here applies
    int maxDepth;     // the deepest iteration
    int lines;        // the root moves weighed, best first
    int temperature;  // centipawns: a line this much worse is e (2.718...) times less likely
    int maxLoss;      // centipawns: a line that much worse than the best is never chosen
};

// The plan for a rating (0, or one at the top of the scale: full strength).
StrengthPlan strengthPlan(int elo);

// One of the count lines (their scores best first) drawn by the plan's
// weights; the seed makes the draw.
int chooseLine(const StrengthPlan& plan, const int* scores, int count, std::uint64_t seed);

#endif
