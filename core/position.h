// The single game position and its history. The position is changed only by
// position set-up, make move, take back and the search's null move; the
// history holds the record as it was before every move since set-up, which is
// what take-back restores and what repetitions are found in.
#ifndef TORVO_CORE_POSITION_H
#define TORVO_CORE_POSITION_H

#include "core/geometry.h"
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

extern Position pos;
// Slot i holds the position before the (i+1)-th move since set-up.
extern Position gameHistory[kHistoryCapacity];

inline Bitboard occupancy() { return pos.pieces[0][White] | pos.pieces[0][Black]; }

// Piece code on sq for colour c (0 when none of c's pieces stands there).
int pieceOn(int sq, int c);

// The captured code a move onto t would record (pawn, knight, bishop, rook
// tested in that order; any other enemy piece is a queen).
inline int capturedOn(int t, int enemy) {
    const Bitboard b = squareBit[t];
    if (!(pos.pieces[0][enemy] & b)) return 0;
    if (pos.pieces[Pawn][enemy] & b) return Pawn;
    if (pos.pieces[Knight][enemy] & b) return Knight;
    if (pos.pieces[Bishop][enemy] & b) return Bishop;
    if (pos.pieces[Rook][enemy] & b) return Rook;
    return Queen;
}

// Earlier occurrences of the current position since the last capture or pawn
// move (never before the first record), counted up to `enough`.
int repetitions(int enough);

// Neither side can mate: no pawns and less than a rook's worth of material.
inline bool bareMaterial() {
    return !(pos.pieces[Pawn][White] | pos.pieces[Pawn][Black]) &&
           pos.material[White] + pos.material[Black] < kBareMaterialLimit;
}

#endif
