/*
 * Serves one set of check squares two ways: filtering a list already generated, or generating just
 * the quiet moves that land on them.
 */
#include "search/strong/checks.h"

#include "movegen/legal.h"
#include "movegen/movegen.h"

CheckSquares checkSquaresOf(const Position& pos) {
    CheckSquares cs;
    findCheckSquares(pos, cs.of);
    return cs;
}

int keepForcingMoves(const CheckSquares& cs, MoveStack& stack, int from, int end) {
    int kept = from;
    for (int i = from; i < end; ++i) {
        const Move m = stack.moves[i].move;
        // kept never passes i, so compacting in place overwrites no entry still to be read.
        if (moveCaptured(m) || movePromotion(m) || givesDirectCheck(cs, m)) stack.moves[kept++] = stack.moves[i];
    }
    return kept;
}

int generateCheckingQuiets(const Position& pos, const CheckSquares& cs, MoveEntry* out) {
    // A quiet move checks directly only onto a check square (givesDirectCheck).
    return generateQuietsOnto(pos, cs.of, out);
}
