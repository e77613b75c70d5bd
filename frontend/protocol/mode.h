// Which protocol the input is for: the Spanish console, where the run starts,
// or xboard or UCI, which last for the rest of the run once entered. Output
// follows the mode: prompts, the thinking table and board diagrams at the
// console, protocol lines under xboard and UCI. And whether the run is ending:
// "quit", "adios" or the end of input, in any mode, even during a search.
#ifndef TORVO_FRONTEND_PROTOCOL_MODE_H
#define TORVO_FRONTEND_PROTOCOL_MODE_H

#include <cstdint>

enum class InputMode : std::uint8_t { Console, Xboard, Uci };

extern InputMode inputMode;

inline bool consoleMode() { return inputMode == InputMode::Console; }

// The run ends as soon as the command or the search at hand has.
void requestQuit();
bool quitRequested();
// Start-up: the run goes on.
void resetQuit();

#endif
