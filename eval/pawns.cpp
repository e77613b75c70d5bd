// Pawn structure: one rule set applied to every pawn of a colour.
#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace evalterms {

int pawnStructure(const Position& pos, int c) {
    using namespace evaltables;
    const Bitboard own = pos.pieces[Pawn][c];
    const Bitboard enemy = pos.pieces[Pawn][c ^ 1];
    int score = 0;
    for (Bitboard walk = own; walk;) {
        const int sq = popLowest(walk);
        if (own & fileMask[fileOf(sq)] & ~squareBit[sq]) score += doubledPenalty;
        if (!(own & supportMask[sq][c])) score += unsupportedPenalty;
        if (own & pawnGuard[sq][c]) score += defendedBonus;
        if (!(own & neighbourFiles[sq])) score += isolatedPenalty;
        score += pawnTable[boardIndex(sq, c)];
        if (!(enemy & passedMask[sq][c])) score += passedBonus[boardIndex(sq, c)];
    }
    return score;
}

}  // namespace evalterms
