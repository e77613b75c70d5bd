// Perft: counts the move tree of a position with its statistics (captures,
// en passant, checks, mates, promotions, castlings at the last ply); the
// console prints them as its table for depths 1 to kMaxPerftDepth. The last
// ply is counted without making the moves wherever pins and check lines show
// the outcome; the others, mates included, are made and judged by make move.
#ifndef TORVO_MOVEGEN_PERFT_H
#define TORVO_MOVEGEN_PERFT_H

#include <cstdint>

#include "core/position.h"

// The deepest row of the console's table.
constexpr int kMaxPerftDepth = 5;

struct PerftCounters {
    std::uint64_t nodes, captures, enPassant, checks, mates, promotions, castlings;
};

// Counts the leaves of depth `depth` (1 to kMaxPly) of pos into counters.
void perftCount(const Position& pos, int depth, PerftCounters& counters);

#endif
