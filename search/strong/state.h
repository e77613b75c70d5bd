// The strong search's per-worker state: history tables (from-to per side,
// continuation by the moves one and two plies before, captures by the piece,
// its target square and the piece taken), killers, the static evaluation and
// the move of every ply, the move a singular search leaves out, and what the
// time use learns from the root, the strong evaluation's pawn cache and the
// network's accumulators.
#ifndef TORVO_SEARCH_STRONG_STATE_H
#define TORVO_SEARCH_STRONG_STATE_H

#include <cstdint>

#include "core/types.h"
#include "eval/network/network.h"
#include "eval/strong/strongeval.h"

// A piece of a colour on a square: (colour * 6 + piece - 1) * 64 + square.
constexpr int kPieceSquares = 12 * 64;
constexpr int kNoPieceSquare = -1;  // the null move, or no move
constexpr int kHistoryMax = 16384;  // every history entry stays inside +-kHistoryMax
constexpr int kNoEval = -32000;     // the static evaluation of a node in check

constexpr int pieceSquareOf(int side, int piece, int to) { return (side * 6 + piece - 1) * 64 + to; }
// A piece on a square, whatever its colour: (piece - 1) * 64 + square.
constexpr int kPieceTypeSquares = 6 * 64;
constexpr int pieceTypeSquareOf(int piece, int to) { return (piece - 1) * 64 + to; }

// The network's accumulators per ply (search/strong/neteval.h).
struct NetworkStack {
    Accumulator accumulators[kMaxPly + 2];
    bool computed[kMaxPly + 2];  // all false (a cleared state): none is
    Move moves[kMaxPly + 2];     // the move made at each ply (0: the null move)
};

struct StrongState {
    std::int16_t butterfly[2][64][64];
    // [plies back - 1][earlier piece-square][this piece-type-square]: the colour of this move
    // follows from the earlier one's (the other colour one ply back, the same two plies back),
    // so it is left out, and the table is half the size.
    std::int16_t continuation[2][kPieceSquares][kPieceTypeSquares];
    std::int16_t captures[kPieceSquares][8];  // [piece-square][piece taken]
    Move killers[kMaxPly + 2][2];
    int staticEval[kMaxPly + 2];
    int pieceSquare[kMaxPly + 2];  // of the move made at each ply
    Move excluded[kMaxPly + 2];    // the move a singular search leaves out at its ply
    int rootDepth;
    // Time use: the root's nodes in the last iteration and those of its best move.
    std::uint64_t iterationStartNodes, iterationNodes, bestMoveNodes;
    Move lastBest;
    int stableIterations;
    StrongEvalState eval;  // all zeros is an empty cache, so the clearing of a new search keeps it correct
    NetworkStack network;  // the accumulators of the network's evaluation, when the limits name a network
};

// The gravity update: a bonus moves an entry toward +-kHistoryMax by less the
// closer it already is.
inline void addHistory(std::int16_t& entry, int bonus) {
    const int magnitude = bonus < 0 ? -bonus : bonus;
    entry = std::int16_t(entry + bonus - entry * magnitude / kHistoryMax);
}

#endif
