// Polyglot opening book read from "TorvoBook.bin" in the working directory.
#ifndef TORVO_BOOK_BOOK_H
#define TORVO_BOOK_BOOK_H

#include "core/types.h"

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

// Opens the book for the rest of the run; true when it could be opened.
bool openBook();
// Lists the book moves of the current position and returns one chosen by
// weight, or 0 when the position is not in the book (or all its weights are 0).
Move probeBook();

// The building blocks of probeBook, open to the tests.
// Opens the file at path as the book (closing a book opened before).
bool openBookFile(const char* path);
// Generates the moves of ply 0 and scans the book from its first record;
// fills list (kMaxBookCandidates entries) in file order, returns the count.
int findBookMoves(BookCandidate* list);
// The first candidate whose running total reaches r (1..total), or 0.
Move pickBookMove(const BookCandidate* list, int count, long long r);

#endif
