// The single game position, its history and the per-ply move lists.
#ifndef TORVO_CORE_POSITION_H
#define TORVO_CORE_POSITION_H

#include "core/types.h"

// Plain data: saving and restoring a position is one whole-record copy.
struct Position {
    Bitboard pieces[7][2];  // [piece code][colour]; row 0 = all pieces of the colour
    int side;
    int castling;  // 1 = K, 2 = Q, 4 = k, 8 = q
    int epSquare;  // square behind a double-stepped pawn when it can be taken, else 64
    int fifty;
    int moveNumber;
    int movesMade;
    std::uint8_t inCheck;
    int material[2];
    HashKey key;
    int kingSquare[2];
};

struct MoveEntry {
    Move move;
    int score;
};

extern Position pos;
// Slot i holds the position before the (i+1)-th move since set-up.
extern Position gameHistory[kHistoryCapacity];
extern MoveEntry moveStack[kMoveStackSize];
extern int plyStart[kMaxPly + 1];
extern const Bitboard squareBit[65];  // entry 64 is the empty set

inline Bitboard occupancy() { return pos.pieces[0][White] | pos.pieces[0][Black]; }

// Piece code on sq for colour c (0 when none of c's pieces stands there).
int pieceOn(int sq, int c);

// The captured code a move onto t would record (pawn, knight, bishop, rook
// tested in that order; any other enemy piece is a queen).
inline int capturedOn(int t, int enemy) {
    Bitboard b = squareBit[t];
    if (!(pos.pieces[0][enemy] & b)) return 0;
    if (pos.pieces[Pawn][enemy] & b) return Pawn;
    if (pos.pieces[Knight][enemy] & b) return Knight;
    if (pos.pieces[Bishop][enemy] & b) return Bishop;
    if (pos.pieces[Rook][enemy] & b) return Rook;
    return Queen;
}

#endif
