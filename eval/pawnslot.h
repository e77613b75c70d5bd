// Where a pawn formation goes in a table of 2^bits entries: a hash of the two
// pawn sets (the ranks a pawn can stand on) in 32-bit arithmetic only, so the
// 32-bit build hashes as cheaply as the 64-bit one.
#ifndef TORVO_EVAL_PAWNSLOT_H
#define TORVO_EVAL_PAWNSLOT_H

#include <cstdint>

#include "core/types.h"

constexpr std::uint32_t pawnFormationSlot(Bitboard white, Bitboard black, int bits) {
    const std::uint32_t w = std::uint32_t(white >> 8) ^ std::uint32_t(white >> 40) * 0x2545F491u;
    const std::uint32_t b = std::uint32_t(black >> 8) ^ std::uint32_t(black >> 40) * 0x9E3779B1u;
    return ((w * 0x85EBCA77u) ^ (b * 0xC2B2AE3Du)) >> (32 - bits);
}

#endif
