/*
 * Builds a rights mask from rook squares.
 */
#include "core/castling.h"

int chess960RightsKept(const Position& pos, int from, int to) {
    int keep = 15;
    // Rook takes rook can clear two bits.
    for (int r = 0; r < 4; ++r)
        if (pos.castlingRook[r] == from || pos.castlingRook[r] == to) keep &= ~(1 << r);
    return keep;
}
