#include "frontend/mode.h"

#include <cstdio>

InputMode inputMode = InputMode::Console;

void enterXboardMode() {
    inputMode = InputMode::Xboard;
    std::fputs("\n", stdout);
}
