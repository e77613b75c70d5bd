// Bit tricks on bitboards, the one place that knows how squares are scanned:
// the lowest square of a set (always walked lowest first), and the count of a
// set, one at a time or many at once (with the processor's population-count
// instruction when it has one, chosen when the program starts).
#ifndef TORVO_CORE_BITS_H
#define TORVO_CORE_BITS_H

#include <cstdint>

#include "core/types.h"

namespace bits_detail {
constexpr Bitboard kDeBruijn = 0x07EDD5E59A4E28C2ULL;

struct BitIndexTable {
    int index[64];
    constexpr BitIndexTable() : index() {
        for (int s = 0; s < 64; ++s) index[((Bitboard(1) << s) * kDeBruijn) >> 58] = s;
    }
};
constexpr BitIndexTable kBitIndex{};
}  // namespace bits_detail

// Inverse of the De Bruijn sequence: bitIndex[((1 << s) * DeBruijn) >> 58] == s.
inline constexpr const int (&bitIndex)[64] = bits_detail::kBitIndex.index;

// Lowest square of a non-empty set: the processor's bit-scan instruction where
// the compiler has one (on a 32-bit target it scans the two halves), otherwise
// the De Bruijn lookup. Both give the same square.
inline int lowestSquare(Bitboard b) {
#if defined(__GNUC__)
    return __builtin_ctzll(b);
#else
    return bitIndex[((b & (0 - b)) * bits_detail::kDeBruijn) >> 58];
#endif
}

// Takes the lowest square out of b and returns it.
inline int popLowest(Bitboard& b) {
    int sq = lowestSquare(b);
    b &= b - 1;
    return sq;
}

// Always inlined: a function built for the population-count instruction then
// counts with it, where an out-of-line copy would count by arithmetic.
[[gnu::always_inline]] inline int popCount(Bitboard b) {
#if defined(__POPCNT__) || defined(__wasm__)
    // WebAssembly has the 64-bit count as an instruction of its own (i64.popcnt), though its
    // pointers are 32 bits wide.
    return __builtin_popcountll(b);
#elif UINTPTR_MAX == 0xFFFFFFFFu
    // A 32-bit target counts the halves with 32-bit arithmetic.
    auto count32 = [](std::uint32_t x) {
        x = x - ((x >> 1) & 0x55555555u);
        x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
        x = (x + (x >> 4)) & 0x0F0F0F0Fu;
        return int((x * 0x01010101u) >> 24);
    };
    return count32(std::uint32_t(b)) + count32(std::uint32_t(b >> 32));
#else
    // Without the instruction the compiler would call a library routine.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#endif
}

// counts[i] = popCount(sets[i]) for i < n.
void countEach(const Bitboard* sets, int n, int* counts);

// Whether this build may choose, at start, a version of a hot function built
// for the population-count instruction (x86 builds made for every processor),
// and whether the processor has it (false where no such version is built).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define TORVO_POPCOUNT_VERSIONS 1
#else
#define TORVO_POPCOUNT_VERSIONS 0
#endif
bool processorCounts();

#endif
