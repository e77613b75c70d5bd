// The board diagram with the state lines below it.
#ifndef TORVO_FRONTEND_BOARD_H
#define TORVO_FRONTEND_BOARD_H

void showBoard();

#endif
