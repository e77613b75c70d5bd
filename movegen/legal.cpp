#include "movegen/legal.h"

#include "movegen/makemove.h"
#include "movegen/movegen.h"

bool isLegal(Move m) {
    if (!makeMove(m)) return false;
    takeBack();
    return true;
}

bool isLegalHere(Move m) {
    const int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i)
        if (moveStack[i].move == m) return isLegal(m);
    return false;
}

Move findLegalMove(int from, int to, int promotion) {
    const int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i) {
        const Move m = moveStack[i].move;
        if (moveFrom(m) == from && moveTo(m) == to && movePromotion(m) == promotion)
            return isLegal(m) ? m : 0;
    }
    return 0;
}

int countLegalMoves(int p, int enough) {
    const int count = generateMoves(p);
    int legal = 0;
    for (int i = plyStart[p]; i < plyStart[p] + count && legal < enough; ++i)
        if (isLegal(moveStack[i].move)) ++legal;
    return legal;
}

Move firstLegalMove(const Move* allowed, int count) {
    const int generated = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + generated; ++i) {
        const Move m = moveStack[i].move;
        bool wanted = allowed == nullptr;
        for (int k = 0; k < count && !wanted; ++k) wanted = allowed[k] == m;
        if (wanted && isLegal(m)) return m;
    }
    return 0;
}
