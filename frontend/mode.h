// Which protocol the input words are for: the Spanish console, where the run
// starts, or xboard, which lasts for the rest of the run once entered. Output
// follows the mode: prompts, the thinking table and board diagrams at the
// console, protocol lines under xboard.
#ifndef TORVO_FRONTEND_MODE_H
#define TORVO_FRONTEND_MODE_H

#include <cstdint>

enum class InputMode : std::uint8_t { Console, Xboard };

extern InputMode inputMode;

inline bool consoleMode() { return inputMode == InputMode::Console; }

// The "xboard" argument and the console command: switches to the xboard
// protocol and prints an empty line.
void enterXboardMode();

#endif
