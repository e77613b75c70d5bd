// Polyglot position keys: the Random64 table, the working key tables and
// the from-scratch key of the global position.
#ifndef TORVO_CORE_KEYS_H
#define TORVO_CORE_KEYS_H

#include "core/types.h"

extern const HashKey Random64[781];

extern HashKey pieceKey[7][2][64];  // [piece code][colour][square]
extern HashKey epKey[64];           // depends on the file only
extern HashKey castleKey[16];       // indexed by the castling field
extern HashKey sideKey;             // present when White is to move

void loadKeys();
HashKey computeKey();

#endif
