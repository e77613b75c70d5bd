#include "frontend/output/movetext.h"

#include <cstdio>

#include "core/movetext.h"

void printMove(Move m) {
    char buf[8];
    std::fputs(moveText(m, buf), stdout);
}
