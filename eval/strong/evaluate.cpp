// The strong evaluation: the pawn formation's features from the cache, the
// rest computed at every call, each multiplied by its weights as it is found.
#include <cstdint>

#include "core/bits.h"
#include "eval/pawnslot.h"
#include "eval/strong/features.h"
#include "eval/strong/strongeval.h"
#include "eval/strong/weights.h"

namespace {

using namespace strongeval;

static_assert(strongweights::kCount == kFeatureCount, "weights.h does not fit the features: run torvo tune");

// Each feature's two weights in one 64-bit word, the endgame weight above the
// middle-game one: a single addition adds both. Both sums stay far inside 32
// bits, so the lower half is the middle-game sum and the rest the endgame one.
struct PackedWeights {
    std::int64_t both[kFeatureCount];
    constexpr PackedWeights() : both() {
        for (int f = 0; f < kFeatureCount; ++f)
            both[f] = strongweights::kWeights[f][0] + std::int64_t(strongweights::kWeights[f][1]) * kEndgameUnit;
    }
    static constexpr std::int64_t kEndgameUnit = std::int64_t(1) << 32;
};
constexpr PackedWeights kPacked;

// Adds each feature's weights times its coefficient.
struct WeightedSum {
    std::int64_t both = 0;
    void add(int feature, int count) { both += count * kPacked.both[feature]; }
    int mg() const { return std::int32_t(std::uint32_t(std::uint64_t(both))); }
    int eg() const { return int((both - mg()) / PackedWeights::kEndgameUnit); }
};

// Keeps each feature's coefficient.
struct Coefficients {
    std::int16_t* coefficient;
    void add(int feature, int count) { coefficient[feature] = std::int16_t(coefficient[feature] + count); }
};

const PawnEntry& pawnEntry(const Position& pos, StrongEvalState& state) {
    const Bitboard white = pos.pieces[Pawn][White], black = pos.pieces[Pawn][Black];
    PawnEntry& e = state.pawns[pawnFormationSlot(white, black, kPawnEntryBits)];
    if (e.pawns[White] != white || e.pawns[Black] != black) {
        e.pawns[White] = white;
        e.pawns[Black] = black;
        WeightedSum sum;
        pawnFeatures(pos, sum);
        e.mg = sum.mg();
        e.eg = sum.eg();
        pawnFacts(pos, e.facts);
    }
    return e;
}

// The evaluation itself; always inlined, so that the version built for the
// population-count instruction has it all.
[[gnu::always_inline]] inline int evaluateHere(const Position& pos, StrongEvalState& state) {
    EvalEntry& kept = state.scores[pos.key & ((1u << kEvalEntryBits) - 1)];
    const std::uint32_t check = std::uint32_t(pos.key >> 32);
    if (kept.check == check && check != 0) return kept.score;
    int score = 0;
    if (!bareMaterial(pos)) {
        const PawnEntry& pawns = pawnEntry(pos, state);
        WeightedSum sum;
        sum.both = pawns.mg + std::int64_t(pawns.eg) * PackedWeights::kEndgameUnit;
        pieceFeatures(pos, pawns.facts, sum);
        score = taperedScore(pos, sum.mg(), sum.eg());
    }
    kept.check = check;
    kept.score = score;
    return score;
}

#if TORVO_POPCOUNT_VERSIONS
// Built twice, with and without the population-count instruction (the compiler
// turns popCount's arithmetic into the instruction in the first); the version
// the processor runs is chosen when the program starts, by a plain pointer
// rather than the loader's choice of a version, which in a static program runs
// before the program's own runtime (its profile counters, a sanitizer's
// runtime) is ready.
using Evaluation = int (*)(const Position&, StrongEvalState&);
__attribute__((target("popcnt"))) int evaluateCounting(const Position& pos, StrongEvalState& state) {
    return evaluateHere(pos, state);
}
int evaluatePortable(const Position& pos, StrongEvalState& state) { return evaluateHere(pos, state); }
const Evaluation chosenEvaluation = processorCounts() ? evaluateCounting : evaluatePortable;
#endif

}  // namespace

int evaluateStrong(const Position& pos, StrongEvalState& state) {
#if TORVO_POPCOUNT_VERSIONS
    return chosenEvaluation(pos, state);
#else
    return evaluateHere(pos, state);
#endif
}

void strongFeatures(const Position& pos, StrongFeatures& out) {
    for (int f = 0; f < kFeatureCount; ++f) out.coefficient[f] = 0;
    out.phase = gamePhase(pos);
    out.scale = endgameScale(pos);
    out.drawn = bareMaterial(pos);
    Coefficients sink{out.coefficient};
    PawnFacts facts;
    pawnFacts(pos, facts);
    pawnFeatures(pos, sink);
    pieceFeatures(pos, facts, sink);
}
