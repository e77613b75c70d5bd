#include "frontend/gameend.h"

#include <cstdio>

#include "core/position.h"
#include "frontend/settings.h"
#include "movegen/makemove.h"

namespace {
void endGame(const char* result) {
    settings.ponderAllowed = 0;
    settings.userPlays[White] = settings.userPlays[Black] = 1;
    settings.gameOver = 1;
    std::fputs(result, stdout);
}

// Earlier occurrences of the current position since the last capture or pawn move.
int repetitions() {
    int first = pos.movesMade - pos.fifty;
    if (first < 0) first = 0;
    int count = 0;
    for (int i = first; i < pos.movesMade; ++i)
        if (gameHistory[i].key == pos.key) ++count;
    return count;
}
}  // namespace

void checkGameEnd() {
    settings.ponderAllowed = 1;
    if (repetitions() > 1) return endGame("1/2-1/2 {Draw by repetition}\n");
    if (countLegalMoves(0) > 0) {
        if (pos.fifty >= 100) return endGame("1/2-1/2 {Draw by fifty move rule}\n");
        bool pawnless = !(pos.pieces[Pawn][White] | pos.pieces[Pawn][Black]);
        if (pawnless && pos.material[White] + pos.material[Black] < 600)
            return endGame("1/2-1/2 {Insufficient material}\n");
        return;
    }
    if (!pos.inCheck) return endGame("1/2-1/2 {Stalemate}\n");
    endGame(pos.side == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
}
