#include "movegen/movelist.h"

MoveEntry moveStack[kMoveStackSize];
int plyStart[kMaxPly + 1];
