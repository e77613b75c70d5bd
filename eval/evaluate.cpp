// The evaluation frame: picks the middle-game or endgame branch by the
// material on the board, sums the terms for White and Black, and turns
// White's view into the score of the side to move.
#include "eval/eval.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "eval/pawncache.h"
#include "eval/tables.h"
#include "eval/terms.h"

namespace {

using namespace evaltables;

// Knights, bishops, rooks and queens of colour c, in that order: their square
// values and their closeness to the enemy king, and in the full middle-game
// evaluation their mobility. Two bishops earn the pair bonus in the middle game.
// The safe target sets are gathered first (knights, then diagonal, then straight
// moves) and counted together.
void scorePieces(const Position& pos, EvalTerms& evalTerms, int c, bool middleGame, bool withMobility) {
    const int enemyKing = pos.kingSquare[c ^ 1];
    const Bitboard occ = occupancy(pos);
    const Bitboard safe = withMobility ? evalterms::mobilitySquares(pos, c) : 0;
    int pcsq = 0;
    int tropism = 0;
    // A set per piece and a second one per queen; a set-up position may hold up
    // to 63 pieces besides the king.
    Bitboard targets[128];
    int knights = 0, diagonals = 0, straights = 0;

    for (Bitboard walk = pos.pieces[Knight][c]; walk;) {
        const int sq = popLowest(walk);
        pcsq += knightTable[boardIndex(sq, c)];
        tropism += evalterms::tropism(sq, enemyKing);
        if (withMobility) targets[knights++] = knightAttacks[sq] & safe;
    }
    const Bitboard bishops = pos.pieces[Bishop][c];
    if (middleGame && (bishops & (bishops - 1))) pcsq += bishopPairBonus;
    for (Bitboard walk = bishops; walk;) {
        const int sq = popLowest(walk);
        pcsq += bishopTable[boardIndex(sq, c)];
        tropism += evalterms::tropism(sq, enemyKing);
        if (withMobility) targets[knights + diagonals++] = bishopTargets(sq, occ) & safe;
    }
    for (Bitboard walk = pos.pieces[Queen][c]; walk;) {
        const int sq = popLowest(walk);
        pcsq += queenTable[boardIndex(sq, c)];
        tropism += 2 * evalterms::tropism(sq, enemyKing);
        if (withMobility) targets[knights + diagonals++] = bishopTargets(sq, occ) & safe;
    }
    for (Bitboard walk = pos.pieces[Rook][c]; walk;) {
        const int sq = popLowest(walk);
        pcsq += rookTable[boardIndex(sq, c)];
        tropism += evalterms::tropism(sq, enemyKing);
        if (withMobility) targets[knights + diagonals + straights++] = rookTargets(sq, occ) & safe;
    }
    if (withMobility)
        for (Bitboard walk = pos.pieces[Queen][c]; walk;)
            targets[knights + diagonals + straights++] = rookTargets(popLowest(walk), occ) & safe;

    evalTerms.pcsq[c] += pcsq;
    evalTerms.tropism[c] += tropism;
    if (!withMobility) return;
    int counts[128];
    countEach(targets, knights + diagonals + straights, counts);
    int mobility = 0;
    int i = 0;
    for (; i < knights; ++i) mobility += evalterms::knightMobility(counts[i]);
    for (; i < knights + diagonals; ++i) mobility += evalterms::bishopMobility(counts[i]);
    for (; i < knights + diagonals + straights; ++i) mobility += evalterms::rookMobility(counts[i]);
    evalTerms.mobility[c] += mobility;
}

// The king hides in the middle game; as its own army thins out it starts
// moving halfway towards its endgame square value.
int kingMiddleGameValue(const Position& pos, int c) {
    const int index = boardIndex(pos.kingSquare[c], c);
    int value = kingMiddleTable[index];
    if (pos.material[c] < kingBlendThreshold) value += (kingEndTable[index] - kingMiddleTable[index]) >> 1;
    return value;
}

int kingEndgameValue(const Position& pos, int c) { return kingEndTable[boardIndex(pos.kingSquare[c], c)]; }

int fromSideToMove(const Position& pos, int whiteView) { return pos.side == White ? whiteView : -whiteView; }

void addPawnsAndFiles(const Position& pos, EvalState& state, int& total) {
    EvalTerms& evalTerms = state.terms;
    const PawnInfo& pawns = pawnInfo(pos, state.pawns);
    for (int c = White; c <= Black; ++c) {
        evalTerms.pawnStructure[c] = pawns.structure[c];
        evalTerms.openFiles[c] = evalterms::openFiles(pos, c, pawns.pawnFiles[c], pawns.pawnFiles[c ^ 1]);
    }
    total += evalTerms.pawnStructure[White] - evalTerms.pawnStructure[Black];
    total += evalTerms.openFiles[White] - evalTerms.openFiles[Black];
}

int middleGame(const Position& pos, EvalState& state, bool lazy) {
    EvalTerms& evalTerms = state.terms;
    const bool full = !lazy;
    int total = pos.material[White] - pos.material[Black];
    for (int c = White; c <= Black; ++c) {
        scorePieces(pos, evalTerms, c, true, full);
        evalTerms.pcsq[c] += kingMiddleGameValue(pos, c);
    }
    total += evalTerms.pcsq[White] - evalTerms.pcsq[Black];
    total += evalTerms.tropism[White] - evalTerms.tropism[Black];
    addPawnsAndFiles(pos, state, total);

    if (full) {
        for (int c = White; c <= Black; ++c) {
            evalTerms.centralBlockade[c] = evalterms::centralBlockade(pos, c);
            evalTerms.kingSafety[c] = evalterms::kingSafety(pos, c);
        }
        total += evalTerms.centralBlockade[White] - evalTerms.centralBlockade[Black];
        total += evalTerms.kingSafety[White] - evalTerms.kingSafety[Black];
        total += evalTerms.mobility[White] - evalTerms.mobility[Black];
    }
    evalTerms.total = total;
    return fromSideToMove(pos, total) + middleGameTempo;
}

// Pawnless endings in which the extra material is not enough to win: two
// knights against a bare king, or a single minor piece against less than
// a rook and a minor piece.
bool drawishEnding(const Position& pos) {
    const int white = pos.material[White];
    const int black = pos.material[Black];
    if (white == 0 && black == 800 && !pos.pieces[Bishop][Black]) return true;
    if (black == 0 && white == 800 && !pos.pieces[Bishop][White]) return true;
    if (white == 400 && black < 1000) return true;
    if (black == 400 && white < 1000) return true;
    return false;
}

int endgame(const Position& pos, EvalState& state) {
    EvalTerms& evalTerms = state.terms;
    if (bareMaterial(pos)) return 0;
    const bool pawnless = !(pos.pieces[Pawn][White] | pos.pieces[Pawn][Black]);

    int total = pos.material[White] - pos.material[Black];
    for (int c = White; c <= Black; ++c) {
        scorePieces(pos, evalTerms, c, false, false);
        evalTerms.pcsq[c] += kingEndgameValue(pos, c);
    }
    total += evalTerms.tropism[White] - evalTerms.tropism[Black];
    total += evalTerms.pcsq[White] - evalTerms.pcsq[Black];

    if (pawnless && drawishEnding(pos)) {
        // Only the placement of the pieces counts, not the material.
        evalTerms.total = evalTerms.pcsq[White] - evalTerms.pcsq[Black];
        return fromSideToMove(pos, evalTerms.total) + endgameTempo;
    }

    addPawnsAndFiles(pos, state, total);
    evalTerms.total = total;
    // Whoever is to move is pushed to bring the kings together.
    const int kings = distance[pos.kingSquare[White]][pos.kingSquare[Black]];
    return fromSideToMove(pos, total) - kingDistanceWeight * kings + endgameTempo;
}

}  // namespace

int evaluate(const Position& pos, EvalState& state, bool lazy) {
    state.terms = EvalTerms{};
    if (pos.material[White] + pos.material[Black] > middleGameThreshold) return middleGame(pos, state, lazy);
    return endgame(pos, state);
}
