// The engine side of the xboard protocol (version 2).
#ifndef TORVO_FRONTEND_XBOARD_H
#define TORVO_FRONTEND_XBOARD_H

// Executes one command word, reading its own arguments; true when it made a
// move on the game position.
bool handleXboardCommand(const char* word);

// Budget in cs for a "time" of clockCs under the current time control.
int budgetFromClock(int clockCsLeft);

#endif
