#include "frontend/playmove.h"

#include "core/position.h"
#include "frontend/movetext.h"
#include "frontend/settings.h"
#include "movegen/makemove.h"

bool playUserMove(const char* word) {
    Move m = parseUserMove(word);
    if (m == 0 || settings.gameOver) return false;
    // A game longer than the history can hold is refused move by move.
    if (pos.movesMade >= kMaxGamePlies) return false;
    return makeMove(m);
}
