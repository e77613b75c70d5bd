#include "frontend/game/usermove.h"

#include "core/movetext.h"
#include "movegen/legal.h"

Move parseUserMove(const Position& pos, const char* word) {
    MoveText text;
    if (!parseMoveText(word, text)) return 0;
    return findLegalMove(pos, text.from, text.to, text.promotion);
}
