// Moves as coordinate text, the only form in which moves cross the engine's
// boundary: e2e4, e1g1 for castling, e7e8q for a promotion, "..." for no move.
// A Chess960 castling is written as the king taking its own rook (e1h1, b1a1),
// as UCI writes it: its king's squares can be an ordinary king move's.
#ifndef TORVO_CORE_MOVETEXT_H
#define TORVO_CORE_MOVETEXT_H

#include "core/types.h"

// The text of m into buf (at least 6 bytes); returns buf.
const char* moveText(Move m, char* buf);

// The squares and promotion piece a typed word names: the first four
// characters must be a file letter and rank digit twice; a fifth "q", "r", "b"
// or "n" names the promotion piece (anything else, or nothing, none); further
// characters are ignored. False when the word names no squares.
struct MoveText {
    int from, to, promotion;
};
bool parseMoveText(const char* word, MoveText& out);

#endif
