// Speed of the static evaluation over the 44 built-in positions.
//
// Each iteration evaluates every position in turn once; the "per_eval" counter
// is the time of one evaluate() call (with the pawn cache of one evaluation
// state, as a search keeps it).
#include <benchmark/benchmark.h>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/position.h"
#include "eval/eval.h"

namespace {

Position builtin[kBuiltinPositionCount];
EvalState evalState;

bool loadBuiltinPositions() {
    static bool loaded = false;
    if (loaded) return true;
    if (!initAttacks()) return false;
    initKeys();
    for (int n = 0; n < kBuiltinPositionCount; ++n)
        if (parseFen(builtinPositions[n], builtin[n]) != FenError::None) return false;
    loaded = true;
    return true;
}

void perEvaluation(benchmark::State& state) {
    state.counters["per_eval"] = benchmark::Counter(
        kBuiltinPositionCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Evaluate(benchmark::State& state) {
    if (!loadBuiltinPositions()) {
        state.SkipWithError("a built-in position failed to load");
        return;
    }
    const int lazy = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const Position& p : builtin) benchmark::DoNotOptimize(evaluate(p, evalState, lazy));
        benchmark::ClobberMemory();
    }
    perEvaluation(state);
}
BENCHMARK(BM_Evaluate)->ArgName("lazy")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
