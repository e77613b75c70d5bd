#include "eval/pawncache.h"

#include "core/geometry.h"
#include "core/position.h"
#include "eval/pawnslot.h"
#include "eval/terms.h"

namespace {

// The files holding a pawn of the set, as whole files: each file's bit spread up its file.
Bitboard filesOf(Bitboard pawns) { return Bitboard(filesHolding(pawns)) * kFileA; }

}  // namespace

int pawnCacheSlot(Bitboard white, Bitboard black) { return int(pawnFormationSlot(white, black, kPawnCacheBits)); }

const PawnInfo& pawnInfo(const Position& pos, PawnCache& cache) {
    const Bitboard white = pos.pieces[Pawn][White], black = pos.pieces[Pawn][Black];
    PawnInfo& e = cache.entries[pawnFormationSlot(white, black, kPawnCacheBits)];
    if (e.pawns[White] != white || e.pawns[Black] != black) {
        e.pawns[White] = white;
        e.pawns[Black] = black;
        for (int c = White; c <= Black; ++c) {
            e.structure[c] = evalterms::pawnStructure(pos, c);
            e.pawnFiles[c] = filesOf(pos.pieces[Pawn][c]);
        }
    }
    return e;
}
