// The position record, and the board: a position with the records of the
// positions before its moves, which is what take-back restores and what
// repetitions are found in. A board is changed only by make move, take back
// and the search's null move; every explorer (the game, each search, perft,
// the legality questions) has a board of its own.
#ifndef TORVO_CORE_POSITION_H
#define TORVO_CORE_POSITION_H

#include "core/geometry.h"
#include "core/types.h"

// Plain data: saving and restoring a position is one whole-record copy.
struct Position {
    Bitboard pieces[7][2];  // [piece code][colour]; row 0 = all pieces of the colour
    int side;
    int castling;  // 1 = K, 2 = Q, 4 = k, 8 = q (king side and queen side, whatever the rook's file)
    int epSquare;  // square behind a double-stepped pawn when it can be taken, else 64
    int fifty;
    int moveNumber;
    int movesMade;
    std::uint8_t inCheck;
    std::uint8_t chess960;  // 1 in a Chess960 game: castling follows its rules and castlingRook
    int material[2];
    // In a Chess960 game the square of the rook of each right (K, Q, k, q, as
    // the bits of castling); unused in standard chess (the rooks of the corners).
    std::uint8_t castlingRook[4];
    HashKey key;
    int kingSquare[2];
};

// A position and the records of the positions before its moves, oldest
// first: first[0] .. undo[-1]. The records live in an array of the board's
// owner; undo is where make move puts the next one. A board may keep only the
// last of its records (enough for every repetition still possible).
struct Board {
    Position pos;
    Position* first;  // the oldest record kept
    Position* undo;   // one past the newest record
    Position* end;    // one past the room for records
};

// The board of position p without records, on the room records[0..capacity).
inline void startBoard(Board& b, const Position& p, Position* records, int capacity) {
    b.pos = p;
    b.first = b.undo = records;
    b.end = records + capacity;
}

// to becomes from, with the records every repetition of from's position can
// still need (those since its last capture or pawn move), on the room
// records[0..capacity); capacity must leave room for the moves to be made.
void copyBoard(Board& to, const Board& from, Position* records, int capacity);

// The number of records a board keeps.
inline int recordCount(const Board& b) { return int(b.undo - b.first); }

inline Bitboard occupancy(const Position& pos) { return pos.pieces[0][White] | pos.pieces[0][Black]; }

// Piece code on sq for colour c (0 when none of c's pieces stands there).
int pieceOn(const Position& pos, int sq, int c);

// The captured code a move onto t would record (pawn, knight, bishop, rook
// tested in that order; any other enemy piece is a queen).
inline int capturedOn(const Position& pos, int t, int enemy) {
    const Bitboard b = squareBit[t];
    if (!(pos.pieces[0][enemy] & b)) return 0;
    if (pos.pieces[Pawn][enemy] & b) return Pawn;
    if (pos.pieces[Knight][enemy] & b) return Knight;
    if (pos.pieces[Bishop][enemy] & b) return Bishop;
    if (pos.pieces[Rook][enemy] & b) return Rook;
    return Queen;
}

// Earlier occurrences of the board's position since the last capture or pawn
// move (never before the first record), counted up to `enough`.
int repetitions(const Board& b, int enough);

// Neither side can mate: no pawns and less than a rook's worth of material.
inline bool bareMaterial(const Position& pos) {
    return !(pos.pieces[Pawn][White] | pos.pieces[Pawn][Black]) &&
           pos.material[White] + pos.material[Black] < kBareMaterialLimit;
}

#endif
