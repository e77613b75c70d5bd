// The engine side of the xboard protocol (version 2): the table of the command
// words a GUI sends, with what each does between searches and during one.
#ifndef TORVO_FRONTEND_PROTOCOL_XBOARD_H
#define TORVO_FRONTEND_PROTOCOL_XBOARD_H

#include "frontend/protocol/commands.h"

const CommandTable& xboardCommands();

// Executes one command word between searches, reading its own arguments; true
// when it made a move on the game position.
bool handleXboardCommand(const char* word);

// The "xboard" argument and the console command: switches to the xboard
// protocol (its words heard during searches through its table) and prints
// an empty line.
void enterXboardMode();

#endif
