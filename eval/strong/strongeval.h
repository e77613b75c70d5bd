// The strong search's evaluation: a tapered linear model over the features of
// eval/strong/features.h with the weights of eval/strong/weights.h, which
// "torvo tune" fits to the results of games. Each explorer that evaluates
// keeps its own StrongEvalState (its pawn cache).
#ifndef TORVO_EVAL_STRONG_STRONGEVAL_H
#define TORVO_EVAL_STRONG_STRONGEVAL_H

#include <cstdint>

#include "core/position.h"
#include "eval/strong/features.h"

namespace strongeval {

// The cached part of a pawn formation: its features' sums and the facts the
// other features read. An all-zero entry is the formation without pawns.
// An entry fills one cache line.
struct alignas(64) PawnEntry {
    Bitboard pawns[2];
    int mg, eg;  // White's view
    PawnFacts facts;
};
static_assert(sizeof(PawnEntry) == 64, "a pawn entry is one cache line");

constexpr int kPawnEntryBits = 14;

// A position's score for its side to move, kept by its key: the search
// meets the same positions again in every iteration and re-search. The entry
// holds the key's upper half (the lower bits chose it): at 8 bytes the whole
// cache is 512 KiB, and the search ran about 3 % faster than with whole keys.
struct EvalEntry {
    std::uint32_t check;  // the key's upper half; 0: empty (such a position is never kept)
    std::int32_t score;
};
static_assert(sizeof(EvalEntry) == 8, "the check and the score alone");

constexpr int kEvalEntryBits = 16;

}  // namespace strongeval

// Plain data: all zeros is an empty, correct cache.
struct StrongEvalState {
    strongeval::PawnEntry pawns[1 << strongeval::kPawnEntryBits];
    strongeval::EvalEntry scores[1 << strongeval::kEvalEntryBits];
};

// The score of pos for its side to move, in centipawns.
int evaluateStrong(const Position& pos, StrongEvalState& state);

// Starts fetching the entry where evaluateStrong keeps the score of the position with this key.
inline void prefetchStrongScore(const StrongEvalState& state, HashKey key) {
    __builtin_prefetch(&state.scores[key & ((1u << strongeval::kEvalEntryBits) - 1)]);
}

// The coefficients of every feature in pos (White's count minus Black's), and
// what turns their dot product with the weights into evaluateStrong's score.
struct StrongFeatures {
    std::int16_t coefficient[strongeval::kFeatureCount];
    int phase;   // of strongeval::kMaxPhase: the middle-game share
    int scale;   // of strongeval::kFullScale: the endgame weights' share
    bool drawn;  // too little material to mate: the score is 0 whatever the weights
};
void strongFeatures(const Position& pos, StrongFeatures& out);

// The name of a feature, as the weight table's comments give it.
const char* strongFeatureName(int feature);

#endif
