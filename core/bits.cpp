#include "core/bits.h"

namespace {

void countEachPortable(const Bitboard* sets, int n, int* counts) {
    for (int i = 0; i < n; ++i) counts[i] = popCount(sets[i]);
}

#if TORVO_POPCOUNT_VERSIONS
// The builds stay runnable on every x86 processor: this copy alone uses the
// population-count instruction, and only where the processor reports it.
__attribute__((target("popcnt"))) void countEachByInstruction(const Bitboard* sets, int n, int* counts) {
    for (int i = 0; i < n; ++i) counts[i] = __builtin_popcountll(sets[i]);
}

const bool countByInstruction = processorCounts();
#endif

}  // namespace

bool processorCounts() {
#if TORVO_POPCOUNT_VERSIONS
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

void countEach(const Bitboard* sets, int n, int* counts) {
#if TORVO_POPCOUNT_VERSIONS
    if (countByInstruction) {
        countEachByInstruction(sets, n, counts);
        return;
    }
#endif
    countEachPortable(sets, n, counts);
}
