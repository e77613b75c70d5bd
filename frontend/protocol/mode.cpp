#include "frontend/protocol/mode.h"

InputMode inputMode = InputMode::Console;

namespace {
bool quitting = false;
}  // namespace

void requestQuit() { quitting = true; }

bool quitRequested() { return quitting; }

void resetQuit() { quitting = false; }
