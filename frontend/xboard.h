// The engine side of the xboard protocol (version 2).
#ifndef TORVO_FRONTEND_XBOARD_H
#define TORVO_FRONTEND_XBOARD_H

// Executes one command word, reading its own arguments; true when it made a
// move on the game position.
bool handleXboardCommand(const char* word);

// The "level" control: moves per period (0 for the whole game), base time in
// minutes or minutes:seconds, increment in seconds (fractions allowed). Leaves
// everything unchanged and returns false when a value cannot be read.
bool applyLevel(const char* moves, const char* base, const char* increment);

// Budget in cs for a "time" of clockCs under the current time control.
int budgetFromClock(int clockCsLeft);

#endif
