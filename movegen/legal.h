// "Is this move legal here": the candidate is made and taken back on a board of
// the question's own, so the position asked about is never touched; whether it
// is one of the generated moves is read from the board without generating
// them. For many moves a glance at pins and check lines answers it without
// making the move (the glance), and tells whether the move gives check.
#ifndef TORVO_MOVEGEN_LEGAL_H
#define TORVO_MOVEGEN_LEGAL_H

#include "core/position.h"
#include "movegen/movegen.h"
#include "movegen/movelist.h"

// Whether m, a move from a generator's list for pos, is legal.
bool isLegal(const Position& pos, Move m);
// Whether m is one of the moves generateMoves gives in pos (legal or not): any
// word at all, from the table or from another position, may be asked about.
bool isGenerated(const Position& pos, Move m);
// Whether m is one of the moves generated in pos and legal.
bool isLegalHere(const Position& pos, Move m);
// The first generated move from `from` to `to` with that promotion piece (0
// for none) when it is legal; 0 when there is none or it is illegal. The
// moving piece and the captured field are not compared. A Chess960 castling
// is found by its king's target square and by its rook's square (the king
// taking its own rook), an ordinary king move to the same square first.
Move findLegalMove(const Position& pos, int from, int to, int promotion);
// The legal moves of the side to move into out (room for kMaxMovesPerPly), in
// generation order; returns their count.
int legalMoves(const Position& pos, Move* out);
// The legal moves of the side to move, counted up to `enough`.
int countLegalMoves(const Position& pos, int enough = kMaxMovesPerPly);
// The first legal move in generation order, among the `count` moves of
// `allowed` when that is given; 0 when there is none.
Move firstLegalMove(const Position& pos, const Move* allowed = nullptr, int count = 0);

// For a side in check: keeps, in their order, the moves of moves[0..count)
// (generated in pos) that may answer the check (king moves, and with a single
// checker the moves that take it, en passant included, or step between it and
// the king) and returns how many are kept. Every move dropped is illegal;
// those kept still need make move's verdict.
int keepCheckAnswers(const Position& pos, MoveEntry* moves, int count);

// The same for the moves of level p of a move stack, generated here.
inline int generateCheckAnswersAt(const Position& pos, MoveStack& stack, int p) {
    const int n = keepCheckAnswers(pos, stack.moves + stack.plyStart[p], generateMovesAt(pos, stack, p));
    stack.plyStart[p + 1] = stack.plyStart[p] + n;
    return n;
}

// What a glance at the position shows about the moves of the side to move:
// the squares of its pieces that stand pinned to its own king or between the
// enemy king and one of its sliders, and per piece the squares from which it
// would attack the enemy king.
struct Glance {
    Bitboard needsMake;
    Bitboard checkSquares[7];
};
// For pos; the side to move must not be in check.
void glanceAtPosition(const Position& pos, Glance& g);
// Per piece code, the squares from which a piece of the side to move would
// attack the enemy king (none for the king; [0] empty): the glance's checkSquares.
void findCheckSquares(const Position& pos, Bitboard (&checkSquares)[7]);

enum class Verdict { NeedsMake, Illegal, LegalWithoutCheck };
// The verdict on m, a generated move of pos, the position g was taken in:
// moves of the pieces in needsMake, moves onto check squares, castlings, en
// passant captures and promotions need make move to be judged; a king move
// onto an attacked square is illegal; every other move is legal and gives no
// check.
Verdict glanceAtMove(const Position& pos, const Glance& g, Move m);

#endif
