#include "eval/pawncache.h"

#include <cstdint>

#include "core/geometry.h"
#include "core/position.h"
#include "eval/terms.h"

namespace {

// 32-bit arithmetic only, so the 32-bit build hashes as cheaply as the 64-bit one.
std::uint32_t slotOf(Bitboard white, Bitboard black) {
    const std::uint32_t w = std::uint32_t(white >> 8) ^ std::uint32_t(white >> 40) * 0x2545F491u;
    const std::uint32_t b = std::uint32_t(black >> 8) ^ std::uint32_t(black >> 40) * 0x9E3779B1u;
    return ((w * 0x85EBCA77u) ^ (b * 0xC2B2AE3Du)) >> (32 - kPawnCacheBits);
}

// The files holding a pawn of the set, as whole files.
Bitboard filesOf(Bitboard pawns) {
    Bitboard files = pawns | (pawns >> 32);
    files |= files >> 16;
    files |= files >> 8;
    Bitboard result = 0;
    for (int f = 0; f < 8; ++f)
        if (files & squareBit[f]) result |= fileMask[f];
    return result;
}

}  // namespace

int pawnCacheSlot(Bitboard white, Bitboard black) { return int(slotOf(white, black)); }

const PawnInfo& pawnInfo(const Position& pos, PawnCache& cache) {
    const Bitboard white = pos.pieces[Pawn][White], black = pos.pieces[Pawn][Black];
    PawnInfo& e = cache.entries[slotOf(white, black)];
    if (e.pawns[White] != white || e.pawns[Black] != black) {
        e.pawns[White] = white;
        e.pawns[Black] = black;
        for (int c = White; c <= Black; ++c) {
            e.structure[c] = evalterms::pawnStructure(pos, c);
            e.pawnFiles[c] = filesOf(pos.pieces[Pawn][c]);
        }
    }
    return e;
}
