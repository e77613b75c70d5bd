// Perft: counts the move tree of the current position with its statistics
// (captures, en passant, checks, mates, promotions, castlings at the last ply)
// and prints the console table for depths 1 to 5. The last ply is counted
// without making the moves wherever pins and check lines show the outcome;
// the others, mates included, are made and judged by make move.
#ifndef TORVO_MOVEGEN_PERFT_H
#define TORVO_MOVEGEN_PERFT_H

#include <cstdint>

#include "core/position.h"

struct PerftCounters {
    std::uint64_t nodes, captures, enPassant, checks, mates, promotions, castlings;
};

// Counts the leaves of depth `depth` (1 to kMaxPly) of pos into counters.
void perftCount(const Position& pos, int depth, PerftCounters& counters);
// The console "perft" table of pos for depths 1 to 5.
void perftTable(const Position& pos);

#endif
