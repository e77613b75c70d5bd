// Central blockade, king shelter and the safe squares for mobility.
//
// The rules are written from White's side of the board; Black sees the same
// squares mirrored top to bottom.
#include "eval/terms.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "eval/tables.h"

namespace evalterms {
namespace {

constexpr Bitboard bitOf(int file, int rank) { return Bitboard(1) << (8 * rank + file); }

// The same set seen from the other side of the board (rank r becomes 7 - r).
constexpr Bitboard flipRanks(Bitboard b) {
    Bitboard flipped = 0;
    for (int rank = 0; rank < 8; ++rank) flipped |= ((b >> (8 * rank)) & 0xFF) << (8 * (7 - rank));
    return flipped;
}

constexpr int fileA = 0, fileB = 1, fileC = 2, fileD = 3, fileE = 4, fileF = 5, fileG = 6, fileH = 7;

// A pawn on its start square that cannot step forward because the square in
// front of it is taken, by a piece of either colour.
struct BlockedPawn {
    Bitboard pawn[2];
    Bitboard ahead[2];
    int penalty;
};

constexpr BlockedPawn blockedPawn(int file, int penalty) {
    return {{bitOf(file, 1), flipRanks(bitOf(file, 1))}, {bitOf(file, 2), flipRanks(bitOf(file, 2))}, penalty};
}

constexpr BlockedPawn blockedPawns[3] = {
    blockedPawn(fileC, evaltables::blockedCPawn),
    blockedPawn(fileD, evaltables::blockedCentrePawn),
    blockedPawn(fileE, evaltables::blockedCentrePawn),
};

// A castled king: the back-rank squares it may stand on, the corner squares
// a rook must have left (a rook still there means the king has not castled),
// and the pawns one and two squares in front of it.
struct Shelter {
    Bitboard king[2];
    Bitboard rook[2];
    Bitboard oneAhead[2];
    Bitboard twoAhead[2];
};

constexpr Bitboard threeSquares(int f1, int f2, int f3, int rank) {
    return bitOf(f1, rank) | bitOf(f2, rank) | bitOf(f3, rank);
}

constexpr Shelter shelter(int f1, int f2, int f3, Bitboard rookSquares) {
    return {{threeSquares(f1, f2, f3, 0), flipRanks(threeSquares(f1, f2, f3, 0))},
            {rookSquares, flipRanks(rookSquares)},
            {threeSquares(f1, f2, f3, 1), flipRanks(threeSquares(f1, f2, f3, 1))},
            {threeSquares(f1, f2, f3, 2), flipRanks(threeSquares(f1, f2, f3, 2))}};
}

constexpr Shelter shelters[2] = {
    shelter(fileF, fileG, fileH, bitOf(fileG, 0) | bitOf(fileH, 0)),  // king side
    shelter(fileA, fileB, fileC, bitOf(fileA, 0) | bitOf(fileB, 0)),  // queen side
};

// The number of squares of a set that lies within one rank.
struct ByteCounts {
    int count[256];
    constexpr ByteCounts() : count() {
        for (int b = 1; b < 256; ++b) count[b] = (b & 1) + count[b >> 1];
    }
};
constexpr ByteCounts kByteCounts{};

int countOnRank(Bitboard b) {
    if (!b) return 0;
    return kByteCounts.count[(b >> (lowestSquare(b) & 56)) & 0xFF];
}

static_assert(flipRanks(bitOf(fileE, 1)) == bitOf(fileE, 6), "e2 mirrors to e7");
static_assert(shelters[0].king[Black] == (bitOf(fileF, 7) | bitOf(fileG, 7) | bitOf(fileH, 7)),
              "Black castles short to f8, g8 or h8");

}  // namespace

int centralBlockade(const Position& pos, int c) {
    const Bitboard pawns = pos.pieces[Pawn][c];
    const Bitboard occ = occupancy(pos);
    int score = 0;
    for (const BlockedPawn& blocked : blockedPawns)
        if ((pawns & blocked.pawn[c]) && (occ & blocked.ahead[c])) score += blocked.penalty;
    return score;
}

int kingSafety(const Position& pos, int c) {
    const Bitboard king = squareBit[pos.kingSquare[c]];
    const Bitboard rooks = pos.pieces[Rook][c];
    const Bitboard pawns = pos.pieces[Pawn][c];
    int score = 0;
    for (const Shelter& zone : shelters) {
        if (!(king & zone.king[c]) || (rooks & zone.rook[c])) continue;
        score += evaltables::shelterNearBonus * countOnRank(pawns & zone.oneAhead[c]) +
                 evaltables::shelterFarBonus * countOnRank(pawns & zone.twoAhead[c]);
    }
    return score;
}

Bitboard mobilitySquares(const Position& pos, int c) {
    return ~(pos.pieces[0][c] | pawnAttackSet(pos.pieces[Pawn][c ^ 1], c ^ 1));
}

}  // namespace evalterms
