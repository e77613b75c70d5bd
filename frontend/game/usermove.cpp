#include "frontend/game/usermove.h"

#include <cstring>

#include "core/castling.h"
#include "core/movetext.h"
#include "movegen/legal.h"

namespace {
// The castling on `wing` when it is legal in pos, or 0.
Move legalCastling(const Position& pos, int wing) {
    Move moves[kMaxMovesPerPly];
    const int count = legalMoves(pos, moves);
    for (int i = 0; i < count; ++i)
        if (isCastlingMove(moves[i]) && castlingWing(moves[i]) == wing) return moves[i];
    return 0;
}
}  // namespace

Move parseUserMove(const Position& pos, const char* word) {
    // xboard writes a Chess960 castling by its wing alone.
    if (pos.chess960) {
        if (std::strcmp(word, "O-O") == 0 || std::strcmp(word, "0-0") == 0) return legalCastling(pos, kKingSide);
        if (std::strcmp(word, "O-O-O") == 0 || std::strcmp(word, "0-0-0") == 0) return legalCastling(pos, kQueenSide);
    }
    MoveText text;
    if (!parseMoveText(word, text)) return 0;
    return findLegalMove(pos, text.from, text.to, text.promotion);
}
