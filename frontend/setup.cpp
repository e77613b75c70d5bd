#include "frontend/setup.h"

#include <cstdio>

#include "core/position.h"
#include "frontend/game.h"
#include "frontend/mode.h"
#include "frontend/table.h"

FenError installPosition(const char* fen, bool renew) {
    Position parsed;
    const FenError error = parseFen(fen, parsed);
    if (error != FenError::None) return error;
    pos = parsed;
    game.gameOver = false;
    if (renew) renewTable();
    return FenError::None;
}

bool setUpPosition(const char* fen) {
    if (consoleMode()) std::printf("# FEN %s\n", fen);
    const FenError error = installPosition(fen, true);
    if (error != FenError::None) std::fputs(fenErrorMessage(error), stdout);
    return error == FenError::None;
}

bool setUpBuiltinPosition(int n) {
    if (n < 0 || n >= kBuiltinPositionCount) return false;
    return setUpPosition(builtinPositions[n]);
}
