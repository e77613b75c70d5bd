#include "frontend/game.h"

#include <cstdio>

#include "core/position.h"

GameControl game;

void bothToInput() { game.userPlays[White] = game.userPlays[Black] = true; }

void engineTakesSideToMove() {
    game.userPlays[pos.side] = false;
    game.userPlays[pos.side ^ 1] = true;
}

void markGameOver() {
    game.ponderAllowed = false;
    bothToInput();
    game.gameOver = true;
}

void endGame(const char* resultLine) {
    markGameOver();
    std::fputs(resultLine, stdout);
}
