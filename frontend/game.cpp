#include "frontend/game.h"

#include <cstdio>

#include "core/position.h"

GameControl game;

void bothToInput() { game.userPlays[White] = game.userPlays[Black] = true; }

void engineTakesSideToMove() {
    game.userPlays[pos.side] = false;
    game.userPlays[pos.side ^ 1] = true;
}

void endGame(const char* resultLine) {
    game.ponderAllowed = false;
    bothToInput();
    game.gameOver = true;
    std::fputs(resultLine, stdout);
}
