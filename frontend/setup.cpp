#include "frontend/setup.h"

#include <cstdio>

#include "core/fen.h"
#include "core/position.h"
#include "frontend/game.h"
#include "frontend/mode.h"
#include "search/tt.h"

bool setUpPosition(const char* fen) {
    if (consoleMode()) std::printf("# FEN %s\n", fen);
    Position parsed;
    const FenError error = parseFen(fen, parsed);
    if (error != FenError::None) {
        std::fputs(fenErrorMessage(error), stdout);
        return false;
    }
    pos = parsed;
    game.gameOver = false;
    allocateHashTable();
    return true;
}

bool setUpBuiltinPosition(int n) {
    if (n < 0 || n >= kBuiltinPositionCount) return false;
    return setUpPosition(builtinPositions[n]);
}
