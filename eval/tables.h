// Constant tables and weights of the evaluation.
//
// Every square table is written as a board seen from White: the first row is
// rank 8, the last row rank 1, the columns are files a to h. An entry scores a
// White piece standing on that square; a Black piece reads the entry of the
// vertically mirrored square, so both colours see their own side of the board
// the same way. boardIndex() is the only place that knows this layout.
#ifndef TORVO_EVAL_TABLES_H
#define TORVO_EVAL_TABLES_H

#include "core/types.h"

namespace evaltables {

// Index into a board-shaped table for a piece of colour c on square sq.
// Rows run from rank 8 down: White's square reads row 7 - rank, which is the
// square with its rank mirrored; Black's mirrored square mirrors back.
constexpr int boardIndex(int sq, int c) { return (c == White) ? (sq ^ 56) : sq; }

// clang-format off
constexpr int knightTable[64] = {
    -20, -15, -10, -10, -10, -10, -15, -20,
    -15, -10,   0,   0,   0,   0, -10, -15,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -15, -10,   0,   0,   0,   0, -10, -15,
    -20, -15, -10, -10, -10, -10, -15, -20,
};

constexpr int bishopTable[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -10, -10, -10, -10, -10, -10,
};

// A rook on the seventh rank cuts off the enemy king and eats its pawns.
constexpr int rookTable[64] = {
     -6,   0,   0,   0,   0,   0,   0,  -6,
      4,  13,  13,  13,  13,  13,  13,   4,
     -6,   0,   0,   0,   0,   0,   0,  -6,
     -6,   0,   0,   0,   0,   0,   0,  -6,
     -6,   0,   0,   0,   0,   0,   0,  -6,
     -6,   0,   0,   0,   0,   0,   0,  -6,
     -6,   0,   0,   0,   0,   0,   0,  -6,
      0,   0,   0,   0,   0,   0,   0,   0,
};

constexpr int queenTable[64] = {
    -24, -18,   0,   0,   0,   0, -18, -24,
    -18,   0,   8,   8,   8,   8,   0, -18,
      0,   8,   8,  12,  12,   8,   8,   0,
      0,   8,  12,  16,  16,  12,   8,   0,
      0,   8,  12,  16,  16,  12,   8,   0,
      0,   8,   8,  12,  12,   8,   8,   0,
    -18,   0,   8,   8,   8,   8,   0, -18,
    -24, -18,   0,   0,   0,   0, -18, -24,
};

// While the board is full the king belongs behind its pawns, castled.
constexpr int kingMiddleTable[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -20, -20, -20, -20, -20, -20, -20, -20,
      0,  20,  30, -20,   0, -20,  30,  20,
};

// Once the heavy pieces are gone the king walks to the centre.
constexpr int kingEndTable[64] = {
      0,  20,  40,  50,  50,  40,  20,   0,
     20,  40,  50,  60,  60,  50,  40,  20,
     40,  50,  60,  70,  70,  60,  50,  40,
     50,  60,  70,  75,  75,  70,  60,  50,
     50,  60,  70,  75,  75,  70,  60,  50,
     40,  50,  60,  70,  70,  60,  50,  40,
     20,  40,  50,  60,  60,  50,  40,  20,
      0,  20,  40,  50,  50,  40,  20,   0,
};

// Pawns keep their square value here rather than in the piece-square sum;
// the untouched centre pawns on d2 and e2 are told to get moving.
constexpr int pawnTable[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
     20,  30,  40,  40,  40,  40,  30,  20,
     10,  15,  20,  20,  20,  20,  15,  10,
      6,   9,  12,  12,  12,  12,   9,   6,
      2,   4,   6,   8,   8,   6,   4,   2,
      1,   2,   3,  -5,  -5,   3,   2,   1,
      0,   0,   0, -20, -20,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,
};

// Extra for a pawn that no enemy pawn can stop or trade off.
constexpr int passedBonus[64] = {
      0,   0,   0,   0,   0,   0,   0,   0,
    100, 105, 110, 110, 110, 110, 105, 100,
     75,  80,  85,  85,  85,  85,  80,  75,
     60,  65,  65,  65,  65,  65,  65,  60,
     50,  50,  50,  50,  50,  50,  50,  50,
     45,  45,  45,  45,  45,  45,  45,  45,
     40,  40,  40,  40,  40,  40,  40,  40,
      0,   0,   0,   0,   0,   0,   0,   0,
};
// clang-format on

// Closeness to the enemy king, indexed by distance 0..7.
constexpr int tropismBonus[8] = {6, 6, 4, 2, 0, -2, -4, -6};

// Mobility by the number of safe target squares.
constexpr int knightMobility[9] = {-6, -4, 0, 2, 4, 5, 6, 7, 8};
constexpr int bishopMobility[14] = {-6, -2, 0, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7};
constexpr int rookMobility[15] = {-4, -2, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};

// Frame.
constexpr int middleGameThreshold = 3000;  // more material on the board: middle game
constexpr int kingBlendThreshold = 2000;   // own material below this: king drifts to the centre
constexpr int bishopPairBonus = 40;
constexpr int middleGameTempo = 5;
constexpr int endgameTempo = 10;
constexpr int kingDistanceWeight = 4;

// Pawn structure.
constexpr int doubledPenalty = -22;
constexpr int unsupportedPenalty = -8;
constexpr int defendedBonus = 4;
constexpr int isolatedPenalty = -18;

// Rooks and queens on files.
constexpr int halfOpenFileBonus = 22;  // no own pawn on the file
constexpr int openFileExtra = 22;      // and no enemy pawn either

// A c-, d- or e-pawn on its start square with the square ahead taken.
constexpr int blockedCPawn = -5;
constexpr int blockedCentrePawn = -12;

// Pawns in front of a castled king.
constexpr int shelterNearBonus = 12;
constexpr int shelterFarBonus = 4;

static_assert(boardIndex(0, White) == 56, "a1 is the first entry of the last row");
static_assert(boardIndex(12, White) == 52 && boardIndex(12, Black) == 12, "e2 for either colour");
static_assert(boardIndex(38, White) == 30 && boardIndex(38, Black) == 38, "g5 for either colour");
static_assert(boardIndex(63, White) == 7, "h8 is the last entry of the first row");
static_assert(boardIndex(0, Black) == 0, "Black's a8 reads White's a1 entry");
static_assert(boardIndex(52, Black) == boardIndex(12, White), "Black's e7 reads White's e2 entry");
static_assert(rookTable[boardIndex(49, White)] == 13, "a White rook on b7 is on the seventh");
static_assert(rookTable[boardIndex(9, Black)] == 13, "a Black rook on b2 is on its seventh");

}  // namespace evaltables

#endif
