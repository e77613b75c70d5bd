// The pawn-structure cache: for recently seen pawn formations, the pawn-structure
// term of both colours and the files that hold a pawn of each colour. An entry
// keeps the two pawn sets it was computed from, so a hit is always exact; a
// small fixed table (1.25 MiB), indexed by a hash of the two pawn sets.
#ifndef TORVO_EVAL_PAWNCACHE_H
#define TORVO_EVAL_PAWNCACHE_H

#include "core/position.h"

struct PawnInfo {
    Bitboard pawns[2];      // the formation: White's and Black's pawns
    int structure[2];       // evalterms::pawnStructure of each colour
    Bitboard pawnFiles[2];  // whole files with a pawn of that colour
};

constexpr int kPawnCacheBits = 15;

// Every entry starts as the formation without pawns, whose values are all
// zero: an empty cache is correct.
struct PawnCache {
    PawnInfo entries[1 << kPawnCacheBits];
};

// The entry for pos's pawns, computed on a miss.
const PawnInfo& pawnInfo(const Position& pos, PawnCache& cache);

// The table slot of a formation (exposed for tests: formations that share one).
int pawnCacheSlot(Bitboard white, Bitboard black);

#endif
