// The Spanish console: the table of the command words a person types (help,
// new game, FEN set-up, engine on and off, take-back, depth and time, the
// displays, the book and the tools), and moves. The help text is made from the
// same rows.
#ifndef TORVO_FRONTEND_PROTOCOL_CONSOLE_H
#define TORVO_FRONTEND_PROTOCOL_CONSOLE_H

#include "frontend/protocol/commands.h"

const CommandTable& consoleCommands();

// Executes one command word, reading its own arguments; true when it made a
// move on the game position.
bool handleConsoleCommand(const char* word);

#endif
