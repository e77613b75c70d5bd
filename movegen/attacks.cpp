#include "movegen/attacks.h"

#include <cstdlib>

#include "core/bits.h"
#include "core/position.h"

namespace {
constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kRank1 = 0xFFULL;

struct Masks {
    Bitboard file[8], rank[8];
    constexpr Masks() : file(), rank() {
        for (int i = 0; i < 8; ++i) {
            file[i] = kFileA << i;
            rank[i] = kRank1 << (8 * i);
        }
    }
};
constexpr Masks kMasks{};
}  // namespace

const Bitboard fileMask[8] = {kMasks.file[0], kMasks.file[1], kMasks.file[2], kMasks.file[3],
                              kMasks.file[4], kMasks.file[5], kMasks.file[6], kMasks.file[7]};
const Bitboard rankMask[8] = {kMasks.rank[0], kMasks.rank[1], kMasks.rank[2], kMasks.rank[3],
                              kMasks.rank[4], kMasks.rank[5], kMasks.rank[6], kMasks.rank[7]};

Bitboard bishopAttacks[64][512];
Bitboard rookAttacks[64][4096];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard pawnAttacks[64][2];
Bitboard pawnGuard[64][2];
Bitboard sideNeighbours[64];
Bitboard passedMask[64][2];
Bitboard supportMask[64][2];
Bitboard neighbourFiles[64];
int distance[64][64];
Bitboard bishopRays[64];
Bitboard rookRays[64];
Magic bishopMagic[64];
Magic rookMagic[64];

namespace {
constexpr int kBishopDirs[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};  // (rank, file) steps
constexpr int kRookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool onBoard(int r, int f) { return r >= 0 && r < 8 && f >= 0 && f < 8; }

// Walks each ray square by square, stopping after the first occupied square.
Bitboard slowAttacks(int sq, Bitboard occ, const int (*dirs)[2]) {
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int r = rankOf(sq) + dirs[d][0], f = fileOf(sq) + dirs[d][1];
        while (onBoard(r, f)) {
            Bitboard b = Bitboard(1) << (8 * r + f);
            result |= b;
            if (occ & b) break;
            r += dirs[d][0];
            f += dirs[d][1];
        }
    }
    return result;
}

// The ray squares without the last square of each ray (the edge).
Bitboard relevantMask(int sq, const int (*dirs)[2]) {
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int r = rankOf(sq) + dirs[d][0], f = fileOf(sq) + dirs[d][1];
        while (onBoard(r + dirs[d][0], f + dirs[d][1])) {
            result |= Bitboard(1) << (8 * r + f);
            r += dirs[d][0];
            f += dirs[d][1];
        }
    }
    return result;
}

// Fixed-seed generator: the multipliers found are the same on every build.
struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ULL;
    std::uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    }
    std::uint64_t sparse() { return next() & next() & next(); }
};

// Finds a multiplier with shift 64 - mask bits whose index never merges two
// occupancies with different attack sets, and fills the table row with it.
void buildSlider(int sq, const int (*dirs)[2], Magic& magic, Bitboard* table, int tableSize,
                 Rng& rng) {
    static Bitboard occupancies[4096], attacks[4096];
    static int stamp[4096];
    static int epoch = 0;

    Bitboard mask = relevantMask(sq, dirs);
    int squares[12], n = 0;
    for (Bitboard b = mask; b;) squares[n++] = popLowest(b);
    int count = 1 << n;
    for (int i = 0; i < count; ++i) {
        Bitboard occ = 0;
        for (int k = 0; k < n; ++k)
            if (i & (1 << k)) occ |= Bitboard(1) << squares[k];
        occupancies[i] = occ;
        attacks[i] = slowAttacks(sq, occ, dirs);
    }
    magic.mask = mask;
    magic.shift = 64 - n;
    for (;;) {
        Bitboard mult = rng.sparse();
        if (popCount((mask * mult) & 0xFF00000000000000ULL) < 6) continue;
        ++epoch;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            int idx = int((occupancies[i] * mult) >> magic.shift);
            if (idx >= tableSize) { ok = false; break; }
            if (stamp[idx] != epoch) {
                stamp[idx] = epoch;
                table[idx] = attacks[i];
            } else if (table[idx] != attacks[i]) {
                ok = false;
            }
        }
        if (ok) {
            magic.multiplier = mult;
            return;
        }
    }
}

Bitboard leaperTargets(int sq, const int (*steps)[2], int n) {
    Bitboard result = 0;
    for (int i = 0; i < n; ++i) {
        int r = rankOf(sq) + steps[i][0], f = fileOf(sq) + steps[i][1];
        if (onBoard(r, f)) result |= Bitboard(1) << (8 * r + f);
    }
    return result;
}
}  // namespace

void initAttacks() {
    Rng rng;
    for (int sq = 0; sq < 64; ++sq) buildSlider(sq, kBishopDirs, bishopMagic[sq], bishopAttacks[sq], 512, rng);
    for (int sq = 0; sq < 64; ++sq) buildSlider(sq, kRookDirs, rookMagic[sq], rookAttacks[sq], 4096, rng);
    for (int sq = 0; sq < 64; ++sq) {
        bishopRays[sq] = bishopTargets(sq, 0);
        rookRays[sq] = rookTargets(sq, 0);
    }

    constexpr int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int kingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    constexpr int whitePawn[2][2] = {{1, -1}, {1, 1}};
    constexpr int blackPawn[2][2] = {{-1, -1}, {-1, 1}};
    constexpr int sides[2][2] = {{0, -1}, {0, 1}};

    for (int sq = 0; sq < 64; ++sq) {
        int r = rankOf(sq), f = fileOf(sq);
        knightAttacks[sq] = leaperTargets(sq, knightSteps, 8);
        kingAttacks[sq] = leaperTargets(sq, kingSteps, 8);
        pawnAttacks[sq][White] = leaperTargets(sq, whitePawn, 2);
        pawnAttacks[sq][Black] = leaperTargets(sq, blackPawn, 2);
        // A white pawn attacks sq from the squares a black pawn on sq would attack.
        pawnGuard[sq][White] = leaperTargets(sq, blackPawn, 2);
        pawnGuard[sq][Black] = leaperTargets(sq, whitePawn, 2);
        sideNeighbours[sq] = leaperTargets(sq, sides, 2);

        Bitboard files = fileMask[f];
        Bitboard neighbours = 0;
        if (f > 0) neighbours |= fileMask[f - 1];
        if (f < 7) neighbours |= fileMask[f + 1];
        neighbourFiles[sq] = neighbours;
        Bitboard ahead = 0, behind = 0;
        for (int rr = r + 1; rr < 8; ++rr) ahead |= rankMask[rr];
        for (int rr = 0; rr < r; ++rr) behind |= rankMask[rr];
        passedMask[sq][White] = (files | neighbours) & ahead;
        passedMask[sq][Black] = (files | neighbours) & behind;

        for (int t = 0; t < 64; ++t) {
            int dr = std::abs(r - rankOf(t)), df = std::abs(f - fileOf(t));
            distance[sq][t] = (dr + df) / 2;
        }
    }
    for (int sq = 0; sq < 64; ++sq) {
        supportMask[sq][White] = passedMask[sq][Black] | sideNeighbours[sq];
        supportMask[sq][Black] = passedMask[sq][White] | sideNeighbours[sq];
    }
}

bool squareAttacked(int sq, int c, Bitboard occ) {
    const Position& p = pos;
    if (pawnAttacks[sq][c ^ 1] & p.pieces[Pawn][c]) return true;
    if (knightAttacks[sq] & p.pieces[Knight][c]) return true;
    if (kingAttacks[sq] & p.pieces[King][c]) return true;
    Bitboard straight = (p.pieces[Rook][c] | p.pieces[Queen][c]) & rookRays[sq];
    if (straight && (rookTargets(sq, occ) & straight)) return true;
    Bitboard diagonal = (p.pieces[Bishop][c] | p.pieces[Queen][c]) & bishopRays[sq];
    return diagonal && (bishopTargets(sq, occ) & diagonal);
}
