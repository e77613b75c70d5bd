#include "core/position.h"

#include <algorithm>

int pieceOn(const Position& pos, int sq, int c) {
    const Bitboard b = squareBit[sq];
    for (int p = Pawn; p <= King; ++p)
        if (pos.pieces[p][c] & b) return p;
    return 0;
}

void copyBoard(Board& to, const Board& from, Position* records, int capacity) {
    const int kept = std::min(from.pos.fifty, recordCount(from));
    std::copy(from.undo - kept, from.undo, records);
    to.pos = from.pos;
    to.first = records;
    to.undo = records + kept;
    to.end = records + capacity;
}

int repetitions(const Board& b, int enough) {
    const Position& pos = b.pos;
    const int back = std::min(pos.fifty, recordCount(b));
    int count = 0;
    for (const Position* r = b.undo - back; r < b.undo && count < enough; ++r)
        if (r->key == pos.key) ++count;
    return count;
}
