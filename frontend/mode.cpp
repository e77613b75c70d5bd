#include "frontend/mode.h"

#include <cstdio>

InputMode inputMode = InputMode::Console;

namespace {
bool quitting = false;
}  // namespace

void enterXboardMode() {
    inputMode = InputMode::Xboard;
    std::fputs("\n", stdout);
}

void requestQuit() { quitting = true; }

bool quitRequested() { return quitting; }

void resetQuit() { quitting = false; }
