// The engine's shared vocabulary: squares, bitboards, colours, piece codes and
// their values, the packed move word and the fixed capacities every module
// relies on. Nothing here has state.
#ifndef TORVO_CORE_TYPES_H
#define TORVO_CORE_TYPES_H

#include <cstdint>

using Bitboard = std::uint64_t;
using HashKey = std::uint64_t;
using Move = std::uint32_t;  // 0 means "no move"
using Square = int;          // 0..63, a1 = 0, square = 8 * rank + file; 64 = none

enum Color : int { White = 0, Black = 1 };

enum PieceCode : int {
    NoPiece = 0,
    Pawn = 1,
    Knight = 2,
    Bishop = 3,
    Rook = 4,
    Queen = 5,
    King = 6,
    EnPassantPawn = 7  // only in the captured field of a move
};

constexpr int NoSquare = 64;

// Kings are worth nothing; code 7 (a pawn taken en passant) is worth a pawn.
constexpr int pieceValue[8] = {0, 100, 400, 400, 600, 1200, 0, 100};

// Pawnless material below a rook: nobody can mate (bare kings, or a single
// knight or bishop on the board).
constexpr int kBareMaterialLimit = 600;

// Capacities.
constexpr int kMaxPly = 64;           // search plies
constexpr int kMaxMovesPerPly = 256;  // more than any position has
constexpr int kMoveStackSize = kMaxPly * kMaxMovesPerPly;
// The longest game the front end accepts: longer than any game the fifty-move
// rule lets the engine play.
constexpr int kMaxGamePlies = 12000;
// A search adds at most one record per ply, one null move on any line, and a
// principal-variation walk that stays within kMaxPly plies.
constexpr int kSearchPlyMargin = 2 * kMaxPly + 2;
constexpr int kHistoryCapacity = kMaxGamePlies + kSearchPlyMargin;

// Move word: bits 0-2 piece, 3-8 from, 9-14 to, 15-17 captured, 18-20 promotion;
// a castling of a Chess960 game (a king move to its c- or g-file square, which
// may be an ordinary king move's squares too, or no move of the king at all)
// also sets bit 21 and holds its rook's file in bits 22-24. A castling of
// standard chess is the bare king move e1g1, e1c1, e8g8 or e8c8.
constexpr Move packMove(int piece, int from, int to, int captured = 0, int promotion = 0) {
    return Move(piece) | (Move(from) << 3) | (Move(to) << 9) | (Move(captured) << 15) | (Move(promotion) << 18);
}
constexpr Move kChess960CastlingFlag = Move(1) << 21;
constexpr int kCastlingRookFileShift = 22;
constexpr int movePiece(Move m) { return int(m & 7); }
constexpr int moveFrom(Move m) { return int((m >> 3) & 63); }
constexpr int moveTo(Move m) { return int((m >> 9) & 63); }
constexpr int moveCaptured(Move m) { return int((m >> 15) & 7); }
constexpr int movePromotion(Move m) { return int((m >> 18) & 7); }
// The king move from `from` to `to` that castles with the rook on `rookFrom` in a Chess960 game.
constexpr Move packChess960Castling(int from, int to, int rookFrom) {
    return packMove(King, from, to) | kChess960CastlingFlag | (Move(rookFrom & 7) << kCastlingRookFileShift);
}

constexpr int fileOf(int sq) { return sq & 7; }
constexpr int rankOf(int sq) { return sq >> 3; }
constexpr int makeSquare(int file, int rank) { return 8 * rank + file; }

#endif
