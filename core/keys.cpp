/*
 * Turns the Random64 numbers into tables indexed by the engine's own codes, then XORs the entries
 * that apply to a position into its key. initKeys must run before computeKey, which would
 * otherwise read zeroed tables and return 0.
 */
#include "core/keys.h"

#include "core/bits.h"

HashKey pieceKey[7][2][64];
HashKey epKey[64];
HashKey castleKey[16];
HashKey sideKey;

void initKeys() {
    for (int p = Pawn; p <= King; ++p)
        for (int c = White; c <= Black; ++c) {
            // Polyglot numbers its piece kinds black pawn 0, white pawn 1, ... white king 11.
            const int kind = 2 * (p - 1) + (c == White ? 1 : 0);
            for (int sq = 0; sq < 64; ++sq) pieceKey[p][c][sq] = Random64[64 * kind + sq];
        }
    for (int sq = 0; sq < 64; ++sq) epKey[sq] = Random64[772 + fileOf(sq)];
    // Combines the rights in advance, so one lookup covers them all: field 5 (bits 0 and 2) holds
    // entry 768 ^ entry 770.
    for (int f = 0; f < 16; ++f) {
        HashKey k = 0;
        for (int b = 0; b < 4; ++b)
            if (f & (1 << b)) k ^= Random64[768 + b];
        castleKey[f] = k;
    }
    sideKey = Random64[780];
}

HashKey computeKey(const Position& p) {
    HashKey k = 0;
    for (int piece = Pawn; piece <= King; ++piece)
        for (int c = White; c <= Black; ++c)
            for (Bitboard b = p.pieces[piece][c]; b;) k ^= pieceKey[piece][c][popLowest(b)];
    if (p.side == White) k ^= sideKey;
    if (p.epSquare != NoSquare) k ^= epKey[p.epSquare];
    k ^= castleKey[p.castling];
    return k;
}
