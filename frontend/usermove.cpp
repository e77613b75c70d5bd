#include "frontend/usermove.h"

#include <cstdio>

#include "core/movetext.h"
#include "core/position.h"
#include "frontend/game.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"

Move parseUserMove(const char* word) {
    MoveText text;
    if (!parseMoveText(word, text)) return 0;
    return findLegalMove(text.from, text.to, text.promotion);
}

bool playUserMove(const char* word) {
    const Move m = parseUserMove(word);
    if (m == 0 || game.gameOver) return false;
    // A game longer than the history can hold is refused move by move.
    if (pos.movesMade >= kMaxGamePlies) return false;
    return makeMove(m);
}

void showHint() {
    if (game.ponderMove == 0) return;
    std::fputs("Hint: ", stdout);
    printMove(game.ponderMove);
    std::fputs("\n", stdout);
}
