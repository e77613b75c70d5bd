// Setting up a position for play: the console echoes the FEN text, the text
// is parsed, and a position that parses replaces the game (its history
// empty), gets a fresh transposition table and a running game. A text that
// does not parse prints its error line and leaves the position as it was.
#ifndef TORVO_FRONTEND_SETUP_H
#define TORVO_FRONTEND_SETUP_H

#include "core/fen.h"

// True when the position was set up.
bool setUpPosition(const char* fen);
// Built-in position n (0 is the start position); false, without output, for
// n outside 0 to 43.
bool setUpBuiltinPosition(int n);
// The same without any output, and with the transposition table kept when
// renewTable is false (UCI sends the position again before every search).
FenError installPosition(const char* fen, bool renewTable);

#endif
