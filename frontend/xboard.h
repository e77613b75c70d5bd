// The engine side of the xboard protocol (version 2): the table of the command
// words a GUI sends, with what each does between searches and during one.
#ifndef TORVO_FRONTEND_XBOARD_H
#define TORVO_FRONTEND_XBOARD_H

#include "frontend/commands.h"

const CommandTable& xboardCommands();

// Executes one command word between searches, reading its own arguments; true
// when it made a move on the game position.
bool handleXboardCommand(const char* word);

#endif
