// Moves and positions in the words of game records: Standard Algebraic
// Notation (Nf3, exd5, O-O, e8=Q+) read and written against a position, and
// the FEN text of a position.
#ifndef TORVO_TOOLS_SAN_H
#define TORVO_TOOLS_SAN_H

#include <string>
#include <vector>

#include "core/position.h"

// The legal move of pos that the SAN word names, or 0 when none or more than
// one does. Check and mate signs, annotation signs (!, ?), "0-0" for "O-O",
// a promotion with or without "=" and coordinate words (e2e4, e7e8q) are
// accepted.
Move parseSan(const Position& pos, const char* word);
// Every legal move of pos that the word, read as parseSan reads it, may name:
// none, the one, or the several of an ambiguous word ("Nd2" with knights on
// b1 and f3).
std::vector<Move> sanCandidates(const Position& pos, const char* word);

// The SAN of m, a legal move of pos, with its check (+) or mate (#) sign.
std::string sanOf(const Position& pos, Move m);

// The coordinate text of m (e2e4, e7e8q).
std::string coordinateOf(Move m);

// The FEN text of pos (six fields).
std::string fenOf(const Position& pos);

// Whether the side to move has no legal move (mate when in check, else stalemate).
bool noLegalMove(const Position& pos);

#endif
