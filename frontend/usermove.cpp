#include "frontend/usermove.h"

#include <cstdio>

#include "core/movetext.h"
#include "frontend/game.h"
#include "frontend/output/movetext.h"
#include "movegen/legal.h"

Move parseUserMove(const char* word) {
    MoveText text;
    if (!parseMoveText(word, text)) return 0;
    return findLegalMove(gamePosition(), text.from, text.to, text.promotion);
}

void showHint() {
    if (game.ponderMove == 0) return;
    std::fputs("Hint: ", stdout);
    printMove(game.ponderMove);
    std::fputs("\n", stdout);
}
