// The pawn-structure cache: for recently seen pawn formations, the pawn-structure
// term of both colours and the files that hold a pawn of each colour. An entry
// keeps the two pawn sets it was computed from, so a hit is always exact; a
// small fixed table (1.25 MiB), indexed by a hash of the two pawn sets.
#ifndef TORVO_EVAL_PAWNCACHE_H
#define TORVO_EVAL_PAWNCACHE_H

#include "core/types.h"

struct PawnInfo {
    Bitboard pawns[2];          // the formation: White's and Black's pawns
    int structure[2];           // evalterms::pawnStructure of each colour
    Bitboard pawnFiles[2];      // whole files with a pawn of that colour
};

// The entry for the global position's pawns, computed on a miss.
const PawnInfo& pawnInfo();

// The table slot of a formation (exposed for tests: formations that share one).
int pawnCacheSlot(Bitboard white, Bitboard black);

#endif
