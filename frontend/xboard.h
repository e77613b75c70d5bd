// The engine side of the xboard protocol (version 2): the command words a GUI
// sends between searches. Input during a search is the listener's (listen.h).
#ifndef TORVO_FRONTEND_XBOARD_H
#define TORVO_FRONTEND_XBOARD_H

// Executes one command word, reading its own arguments; true when it made a
// move on the game position.
bool handleXboardCommand(const char* word);

#endif
