// Forsyth-Edwards Notation: the pure parse of a FEN text into a position
// record, its error messages, and the 44 built-in positions.
#ifndef TORVO_CORE_FEN_H
#define TORVO_CORE_FEN_H

#include <climits>

#include "core/position.h"

constexpr int kBuiltinPositionCount = 44;
extern const char* const builtinPositions[kBuiltinPositionCount];

// The counters are held in ranges no game can leave: a half-move clock of 100
// already ends the game by the fifty-move rule, and a move number of a million
// leaves room for every move the history can hold.
constexpr int kMaxHalfMoveClock = 100;
constexpr int kMaxMoveNumber = 1000000;
static_assert(kMaxMoveNumber + kHistoryCapacity <= INT_MAX, "move numbers cannot overflow");

// Illegal: a position no game can reach (see parseFen).
enum class FenError { None, Placement, Ranks, Colour, Castling, EnPassant, Illegal };

// Fills out from the text (its key and in-check flag included, its history
// empty) and returns FenError::None; on an error out is left as it was.
// Castling rights whose king or rook has left its home square, and an en
// passant square that no double step can have left, are dropped. A position
// with other than one king per side, more than 8 pawns or 16 pieces (king and
// pawns counted) of a side, a pawn on the first or last rank, or the side not
// to move in check is refused. Counters beyond their ranges are held
// at the ends; missing ones count as 0 and 1.
// Needs the attack and key tables (initAttacks, initKeys).
//
// With chess960 the position is one of a Chess960 game (Position::chess960):
// its castling field may be X-FEN or Shredder-FEN. K and Q (k and q) name the
// outermost rook on that side of the king on its back rank, a file letter
// A-H (a-h) the rook on that file (Shredder-FEN writes every right so, X-FEN
// only a right of an inner rook). A right whose king is not on its back rank
// or whose rook is not there is dropped, in both functions. Without chess960
// the field is the standard KQkq.
FenError parseFen(const char* text, Position& out, bool chess960 = false);
// The text alone, as parseFen reads it, but without comparing it with the
// rules of chess: castling rights stay as written and no position is refused.
// For tests that need a record no game can reach (a wall of pawns on the last
// rank, rights that outlived their rook, an evaluation term on its own).
FenError parseFenRecord(const char* text, Position& out, bool chess960 = false);

// The longest castling field writeCastlingField writes, its terminating zero apart.
constexpr int kMaxCastlingFieldLength = 4;
// The castling field of pos into buf (room for kMaxCastlingFieldLength + 1
// characters, terminated), "-" without rights; returns buf. Standard chess
// writes KQkq; a Chess960 position writes X-FEN: K, Q, k or q for the right of
// the outermost rook on its side of the king, the rook's file letter for an
// inner rook (the rare right that K or Q would not name), in the order white
// king side, white queen side, black king side, black queen side.
const char* writeCastlingField(const Position& pos, char* buf);

// The console's line for an error ("Error al importar posicion: ...\n").
const char* fenErrorMessage(FenError e);

#endif
