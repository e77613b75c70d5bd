// Game control: who plays which colour, whether the game is over, the
// pondering and analysis switches and the book misses of the current game.
// Every command that changes one of them goes through this record.
#ifndef TORVO_FRONTEND_GAME_H
#define TORVO_FRONTEND_GAME_H

#include "core/types.h"

struct GameControl {
    bool userPlays[2];   // [colour]: true when its moves come from input, false when the engine plays it
    bool gameOver;       // a result was announced or received: no moves, no engine, until a new position
    bool ponderOn;       // pondering permitted ("hard")
    bool ponderAllowed;  // set after every move that leaves the game running
    bool pondering;      // while the ponder search runs
    bool analyzing;      // xboard analyze mode
    Move ponderMove;     // the opponent's reply the last search expected, or 0
    int bookMisses;      // failed book probes since the last new game
};

extern GameControl game;

// Nobody is started: both colours' moves come from input ("force", "off", set-up commands).
void bothToInput();
// The engine plays the side to move, at once, and waits for the other side ("go", "on").
void engineTakesSideToMove();
// The game is over: the engine plays neither side and nothing is pondered ("result").
void markGameOver();
// Ends the game with its result line: the engine plays neither side and nothing is pondered.
void endGame(const char* resultLine);

#endif
