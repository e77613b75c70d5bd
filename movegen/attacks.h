// Attack tables: magic lookups for sliders, per-square leaper and pawn tables,
// the pawn-structure masks and the square-attacked test.
#ifndef TORVO_MOVEGEN_ATTACKS_H
#define TORVO_MOVEGEN_ATTACKS_H

#include "core/types.h"

extern const Bitboard fileMask[8];
extern const Bitboard rankMask[8];

extern Bitboard bishopAttacks[64][512];
extern Bitboard rookAttacks[64][4096];
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard pawnAttacks[64][2];   // squares a pawn of colour c on sq attacks
extern Bitboard pawnGuard[64][2];     // squares from which a pawn of colour c attacks sq
extern Bitboard sideNeighbours[64];
extern Bitboard passedMask[64][2];
extern Bitboard supportMask[64][2];
extern Bitboard neighbourFiles[64];
extern int distance[64][64];
// Slider rays on an empty board: a cheap first test before a magic lookup.
extern Bitboard bishopRays[64];
extern Bitboard rookRays[64];

struct Magic {
    Bitboard mask;
    Bitboard multiplier;
    int shift;
};
extern Magic bishopMagic[64];
extern Magic rookMagic[64];

// Builds every table; called once at start-up before any position exists.
void initAttacks();

inline Bitboard bishopTargets(int sq, Bitboard occ) {
    const Magic& m = bishopMagic[sq];
    return bishopAttacks[sq][((occ & m.mask) * m.multiplier) >> (m.shift & 63)];
}
inline Bitboard rookTargets(int sq, Bitboard occ) {
    const Magic& m = rookMagic[sq];
    return rookAttacks[sq][((occ & m.mask) * m.multiplier) >> (m.shift & 63)];
}
inline Bitboard queenTargets(int sq, Bitboard occ) {
    return bishopTargets(sq, occ) | rookTargets(sq, occ);
}

// Whether colour c attacks sq on occupancy occ (uses the global position's pieces).
bool squareAttacked(int sq, int c, Bitboard occ);

#endif
