#include "core/keys.h"

#include "core/bits.h"
#include "core/position.h"

HashKey pieceKey[7][2][64];
HashKey epKey[64];
HashKey castleKey[16];
HashKey sideKey;

void loadKeys() {
    for (int p = Pawn; p <= King; ++p)
        for (int c = White; c <= Black; ++c) {
            // Polyglot numbers its piece kinds black pawn 0, white pawn 1, ... white king 11.
            int kind = 2 * (p - 1) + (c == White ? 1 : 0);
            for (int sq = 0; sq < 64; ++sq) pieceKey[p][c][sq] = Random64[64 * kind + sq];
        }
    for (int sq = 0; sq < 64; ++sq) epKey[sq] = Random64[772 + (sq & 7)];
    for (int f = 0; f < 16; ++f) {
        HashKey k = 0;
        for (int b = 0; b < 4; ++b)
            if (f & (1 << b)) k ^= Random64[768 + b];
        castleKey[f] = k;
    }
    sideKey = Random64[780];
}

HashKey computeKey() {
    HashKey k = 0;
    for (int p = Pawn; p <= King; ++p)
        for (int c = White; c <= Black; ++c) {
            Bitboard b = pos.pieces[p][c];
            while (b) k ^= pieceKey[p][c][popLowest(b)];
        }
    if (pos.side == White) k ^= sideKey;
    if (pos.epSquare != NoSquare) k ^= epKey[pos.epSquare];
    k ^= castleKey[pos.castling];
    return k;
}
