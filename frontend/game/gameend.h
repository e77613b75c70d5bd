// Game-end detection after every move made on the game position: repetition,
// mate, stalemate, the fifty-move rule and bare material, announced in the
// protocol's result notation.
#ifndef TORVO_FRONTEND_GAME_GAMEEND_H
#define TORVO_FRONTEND_GAME_GAMEEND_H

// Prints the result line and ends the game when it is over.
void checkGameEnd();

#endif
