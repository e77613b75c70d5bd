// Bit tricks on bitboards, the one place that knows how squares are scanned:
// the lowest square of a set (always walked lowest first), and the count of a set.
#ifndef TORVO_CORE_BITS_H
#define TORVO_CORE_BITS_H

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

// Lowest square of a non-empty set.
inline int lowestSquare(Bitboard b) {
    return bitIndex[((b & (0 - b)) * bits_detail::kDeBruijn) >> 58];
}

// Takes the lowest square out of b and returns it.
inline int popLowest(Bitboard& b) {
    int sq = lowestSquare(b);
    b &= b - 1;
    return sq;
}

inline int popCount(Bitboard b) {
#if defined(__POPCNT__)
    return __builtin_popcountll(b);
#else
    // Without the instruction the compiler would call a library routine.
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#endif
}

#endif
