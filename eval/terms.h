// The evaluation terms, shared by the evaluation frame and nothing else.
//
// Whole-colour terms live in pawns.cpp and terms.cpp; the open files and the
// per-piece ones are inline here because the frame calls them at every node.
#ifndef TORVO_EVAL_TERMS_H
#define TORVO_EVAL_TERMS_H

#include "core/attacks.h"
#include "core/bits.h"
#include "core/position.h"
#include "core/types.h"
#include "eval/tables.h"

namespace evalterms {

// Pawn structure of colour c: doubled, unsupported, defended, isolated and
// passed pawns together with the pawns' square values.
int pawnStructure(const Position& pos, int c);

// Rooks and queens of colour c on files free of own (and enemy) pawns, given
// the whole files that hold c's pawns and the enemy's.
inline int openFiles(const Position& pos, int c, Bitboard ownPawnFiles, Bitboard enemyPawnFiles) {
    const Bitboard heavy = (pos.pieces[Rook][c] | pos.pieces[Queen][c]) & ~ownPawnFiles;
    if (!heavy) return 0;
    return evaltables::halfOpenFileBonus * popCount(heavy) +
           evaltables::openFileExtra * popCount(heavy & ~enemyPawnFiles);
}

// Penalty for c's c-, d- and e-pawns stuck on their start squares.
int centralBlockade(const Position& pos, int c);

// Shelter bonus for c's king castled behind its pawns.
int kingSafety(const Position& pos, int c);

// Squares where a piece of colour c may go without being taken by a pawn:
// not held by c's own pieces and not attacked by an enemy pawn.
Bitboard mobilitySquares(const Position& pos, int c);

// Bonus for a knight, bishop or rook on sq close to the enemy king.
inline int tropism(int sq, int enemyKing) { return evaltables::tropismBonus[distance[sq][enemyKing]]; }

// Mobility from the number of safe target squares: of a knight, of a bishop's
// (or a queen's) diagonal moves, of a rook's (or a queen's) straight moves. A
// queen scores as a rook and a bishop on the same square.
inline int knightMobility(int safeTargets) { return evaltables::knightMobility[safeTargets]; }
inline int bishopMobility(int safeTargets) { return evaltables::bishopMobility[safeTargets]; }
inline int rookMobility(int safeTargets) { return evaltables::rookMobility[safeTargets]; }

}  // namespace evalterms

#endif
