// The Spanish console commands.
#ifndef TORVO_FRONTEND_CONSOLE_H
#define TORVO_FRONTEND_CONSOLE_H

// Executes one command word, reading its own arguments; true when it made a
// move on the game position.
bool handleConsoleCommand(const char* word);

#endif
