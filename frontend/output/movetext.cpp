#include "frontend/output/movetext.h"

#include <cstdio>

#include "core/castling.h"
#include "core/movetext.h"

void printMove(Move m) {
    char buf[8];
    std::fputs(moveText(m, buf), stdout);
}

void printXboardMove(Move m) {
    if (m & kChess960CastlingFlag)
        std::fputs(castlingWing(m) == kKingSide ? "O-O" : "O-O-O", stdout);
    else
        printMove(m);
}
