#include "core/position.h"

Position pos;
Position gameHistory[kHistoryCapacity];

int pieceOn(int sq, int c) {
    const Bitboard b = squareBit[sq];
    for (int p = Pawn; p <= King; ++p)
        if (pos.pieces[p][c] & b) return p;
    return 0;
}

int repetitions(int enough) {
    int first = pos.movesMade - pos.fifty;
    if (first < 0) first = 0;
    int count = 0;
    for (int i = first; i < pos.movesMade && count < enough; ++i)
        if (gameHistory[i].key == pos.key) ++count;
    return count;
}
