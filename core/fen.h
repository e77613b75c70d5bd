// Forsyth-Edwards Notation: the pure parse of a FEN text into a position
// record, its error messages, and the 44 built-in positions.
#ifndef TORVO_CORE_FEN_H
#define TORVO_CORE_FEN_H

#include "core/position.h"

constexpr int kBuiltinPositionCount = 44;
extern const char* const builtinPositions[kBuiltinPositionCount];

enum class FenError { None, Placement, Ranks, Colour, Castling, EnPassant };

// Fills out from the text (its key and in-check flag included, its history
// empty) and returns FenError::None; on an error out is left as it was.
// Needs the attack and key tables (initAttacks, initKeys).
FenError parseFen(const char* text, Position& out);

// The console's line for an error ("Error al importar posicion: ...\n").
const char* fenErrorMessage(FenError e);

#endif
