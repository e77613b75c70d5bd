// The book moves of a position as each mode shows them: for a person
// ("Bookmoves: e2e4(39%) ...", and a line when the position is not in the
// book), as an xboard thinking line ("1 0 0 0 Bookmoves: ...", nothing when it
// is not) or as a UCI information line ("info string Bookmoves: ...", nothing
// when it is not); and UCI's "book" listing for the web page.
#ifndef TORVO_FRONTEND_OUTPUT_BOOKLIST_H
#define TORVO_FRONTEND_OUTPUT_BOOKLIST_H

#include <cstdint>

#include "core/position.h"

enum class BookListing : std::uint8_t { Console, Protocol, Uci };

// Lists the book moves of pos and returns one drawn by weight, or 0 when the
// position is not in the book (or all its weights are 0). The move is
// pseudo-legal: the caller tests it before playing it.
Move listBookMoves(const Position& pos, BookListing listing);
// "info string book e2e4 39 d2d4 36 ..." (shares in whole percent), or
// "info string book none".
void sendUciBookMoves(const Position& pos);

#endif
