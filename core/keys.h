// Polyglot position keys: the published Random64 table, the working key
// tables built from it once at start-up (initKeys), and the from-scratch key
// of a position. Make move and the null move update keys incrementally with
// the same tables.
#ifndef TORVO_CORE_KEYS_H
#define TORVO_CORE_KEYS_H

#include "core/position.h"
#include "core/types.h"

extern const HashKey Random64[781];

extern HashKey pieceKey[7][2][64];  // [piece code][colour][square]
extern HashKey epKey[64];           // depends on the file only
extern HashKey castleKey[16];       // indexed by the castling field
extern HashKey sideKey;             // present when White is to move

// Fills the working tables from Random64; called once at start-up.
void initKeys();
// The key of position p computed from its pieces, side, en passant square and rights.
HashKey computeKey(const Position& p);

#endif
