// Announcing mates and draws after every move made on the game position.
#ifndef TORVO_FRONTEND_GAMEEND_H
#define TORVO_FRONTEND_GAMEEND_H

// Prints the result line and ends the game when it is over.
void checkGameEnd();

#endif
