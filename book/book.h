// The opening book: a Polyglot book file, opened once and kept open, whose
// records for a position are found with their weights and shares and drawn
// from by weight. It reads the position and the generated moves, owns nothing
// else than the open file, and prints nothing (the front end lists the moves).
#ifndef TORVO_BOOK_BOOK_H
#define TORVO_BOOK_BOOK_H

#include <cstdint>

#include "core/position.h"

constexpr const char* kBookFileName = "TorvoBook.bin";

// One book move of the current position: a generated move named by a book
// record, the record's weight and the sum of the weights up to this entry.
struct BookCandidate {
    Move move;
    int weight;              // 0..65535
    long long runningTotal;  // weights of this and every earlier candidate
};

// Room for every move a position can generate; records beyond it are ignored.
constexpr int kMaxBookCandidates = kMaxMovesPerPly;

// Opens the file at path as the book for the rest of the run (closing a book
// opened before); true when it could be opened. Only a regular file is a
// book: a directory, a device or a FIFO is refused without being opened.
bool openBookFile(const char* path);
// Whether a book file is open.
bool bookAvailable();

// The book moves of pos: generates its moves and scans the book from its
// first record; fills list (kMaxBookCandidates entries) in file order and
// returns the count. The moves are pseudo-legal: the caller tests legality
// before playing one.
int findBookMoves(const Position& pos, BookCandidate* list);
// The sum of the weights of the count candidates (0 when they have none: the
// position then counts as not in the book).
inline long long bookTotal(const BookCandidate* list, int count) {
    return count > 0 ? list[count - 1].runningTotal : 0;
}
// A candidate's share of total in whole percent, rounded down.
inline int bookShare(const BookCandidate& c, long long total) { return int(c.weight * 100LL / total); }
// The first candidate whose running total reaches r (1..total), or 0.
Move pickBookMove(const BookCandidate* list, int count, long long r);
// One candidate drawn by weight (the clock seeds the draw); 0 without weight.
Move drawBookMove(const BookCandidate* list, int count);

#endif
