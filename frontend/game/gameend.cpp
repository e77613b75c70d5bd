#include "frontend/game/gameend.h"

#include "core/position.h"
#include "frontend/game/game.h"
#include "movegen/legal.h"

void checkGameEnd() {
    const Position& pos = gamePosition();
    allowPondering();
    // The third occurrence of a position since the last capture or pawn move.
    if (repetitions(gameBoard(), 2) >= 2) return endGame("1/2-1/2 {Draw by repetition}\n");
    if (countLegalMoves(pos) > 0) {
        if (pos.fifty >= 100) return endGame("1/2-1/2 {Draw by fifty move rule}\n");
        if (bareMaterial(pos)) return endGame("1/2-1/2 {Insufficient material}\n");
        return;
    }
    if (!pos.inCheck) return endGame("1/2-1/2 {Stalemate}\n");
    endGame(pos.side == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
}
