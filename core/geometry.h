// Board geometry: fixed sets of squares that positions, move generation and
// evaluation all use. Every table is computed at compile time and never
// changes: one-square sets, files and ranks, the pawn-structure masks, the
// distance between squares, and the shifts that move a set of pawns.
#ifndef TORVO_CORE_GEOMETRY_H
#define TORVO_CORE_GEOMETRY_H

#include <cstdint>

#include "core/types.h"

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRank1 = 0xFFULL;
constexpr Bitboard kRank2 = kRank1 << 8;
constexpr Bitboard kRank4 = kRank1 << 24;
constexpr Bitboard kRank5 = kRank1 << 32;
constexpr Bitboard kRank7 = kRank1 << 48;
constexpr Bitboard kRank8 = kRank1 << 56;

namespace geometry_detail {

constexpr int absolute(int x) { return x < 0 ? -x : x; }

// The squares reached from sq by each of the n (rank, file) steps that stay on the board.
template <int N>
constexpr Bitboard stepTargets(int sq, const int (&steps)[N][2]) {
    Bitboard result = 0;
    for (int i = 0; i < N; ++i) {
        int r = rankOf(sq) + steps[i][0], f = fileOf(sq) + steps[i][1];
        if (r >= 0 && r < 8 && f >= 0 && f < 8) result |= Bitboard(1) << makeSquare(f, r);
    }
    return result;
}

constexpr int kSides[2][2] = {{0, -1}, {0, 1}};

struct Geometry {
    Bitboard squareBit[65];
    Bitboard fileMask[8];
    Bitboard rankMask[8];
    Bitboard sideNeighbours[64];
    Bitboard neighbourFiles[64];
    Bitboard passedMask[64][2];
    Bitboard supportMask[64][2];
    int distance[64][64];

    constexpr Geometry()
        : squareBit(),
          fileMask(),
          rankMask(),
          sideNeighbours(),
          neighbourFiles(),
          passedMask(),
          supportMask(),
          distance() {
        for (int s = 0; s < 64; ++s) squareBit[s] = Bitboard(1) << s;
        squareBit[64] = 0;  // "no square" turns into no bits wherever it is used as an index
        for (int i = 0; i < 8; ++i) {
            fileMask[i] = kFileA << i;
            rankMask[i] = kRank1 << (8 * i);
        }
        for (int sq = 0; sq < 64; ++sq) {
            const int r = rankOf(sq), f = fileOf(sq);
            sideNeighbours[sq] = stepTargets(sq, kSides);
            Bitboard neighbours = 0;
            if (f > 0) neighbours |= fileMask[f - 1];
            if (f < 7) neighbours |= fileMask[f + 1];
            neighbourFiles[sq] = neighbours;
            Bitboard ahead = 0, behind = 0;
            for (int rr = r + 1; rr < 8; ++rr) ahead |= rankMask[rr];
            for (int rr = 0; rr < r; ++rr) behind |= rankMask[rr];
            passedMask[sq][White] = (fileMask[f] | neighbours) & ahead;
            passedMask[sq][Black] = (fileMask[f] | neighbours) & behind;
            for (int t = 0; t < 64; ++t) distance[sq][t] = (absolute(r - rankOf(t)) + absolute(f - fileOf(t))) / 2;
        }
        for (int sq = 0; sq < 64; ++sq) {
            supportMask[sq][White] = passedMask[sq][Black] | sideNeighbours[sq];
            supportMask[sq][Black] = passedMask[sq][White] | sideNeighbours[sq];
        }
    }
};

inline constexpr Geometry kGeometry{};

}  // namespace geometry_detail

// The one-square set of each square; entry 64 (no square) is the empty set.
inline constexpr const Bitboard (&squareBit)[65] = geometry_detail::kGeometry.squareBit;
inline constexpr const Bitboard (&fileMask)[8] = geometry_detail::kGeometry.fileMask;
inline constexpr const Bitboard (&rankMask)[8] = geometry_detail::kGeometry.rankMask;
// The squares directly left and right of sq on its rank.
inline constexpr const Bitboard (&sideNeighbours)[64] = geometry_detail::kGeometry.sideNeighbours;
// The whole files left and right of sq's file, not sq's own file.
inline constexpr const Bitboard (&neighbourFiles)[64] = geometry_detail::kGeometry.neighbourFiles;
// [sq][c]: every square in front of sq, as seen by colour c, on its own and the neighbouring files.
inline constexpr const Bitboard (&passedMask)[64][2] = geometry_detail::kGeometry.passedMask;
// [sq][c]: the squares behind and beside sq on its own and the neighbouring files, as seen by c.
inline constexpr const Bitboard (&supportMask)[64][2] = geometry_detail::kGeometry.supportMask;
// (|rank difference| + |file difference|) / 2, the remainder dropped.
inline constexpr const int (&distance)[64][64] = geometry_detail::kGeometry.distance;

// A set of pawns of colour c moved one rank forward.
constexpr Bitboard pawnPush(Bitboard pawns, int c) { return c == White ? pawns << 8 : pawns >> 8; }
// The squares a set of pawns of colour c attacks diagonally towards the a-file and the h-file.
constexpr Bitboard pawnCapturesTowardsA(Bitboard pawns, int c) {
    return c == White ? (pawns & ~kFileA) << 7 : (pawns & ~kFileA) >> 9;
}
constexpr Bitboard pawnCapturesTowardsH(Bitboard pawns, int c) {
    return c == White ? (pawns & ~kFileH) << 9 : (pawns & ~kFileH) >> 7;
}
constexpr Bitboard pawnAttackSet(Bitboard pawns, int c) {
    return pawnCapturesTowardsA(pawns, c) | pawnCapturesTowardsH(pawns, c);
}
// How far a pawn capture of colour c towards the a-file (h-file) moves in square numbers.
constexpr int pawnStepTowardsA(int c) { return c == White ? 7 : -9; }
constexpr int pawnStepTowardsH(int c) { return c == White ? 9 : -7; }
constexpr int pawnStepForward(int c) { return c == White ? 8 : -8; }

// The files holding a square of the set, one bit a file (bit 0 the a-file).
constexpr std::uint8_t filesHolding(Bitboard set) {
    Bitboard files = set | (set >> 32);
    files |= files >> 16;
    files |= files >> 8;
    return std::uint8_t(files);
}

static_assert(squareBit[63] == 0x8000000000000000ULL && squareBit[64] == 0, "one-square sets");
static_assert(distance[0][63] == 7 && distance[0][1] == 0, "a1-h8 is 7, neighbours 0");
static_assert(sideNeighbours[0] == squareBit[1], "a1 has one side neighbour");

#endif
