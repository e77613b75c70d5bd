// The opening book: a Polyglot book file, opened once and kept open, whose
// records for the current position are listed with their shares and drawn
// from by weight. It reads the position and the generated moves and owns
// nothing else than the open file.
#ifndef TORVO_BOOK_BOOK_H
#define TORVO_BOOK_BOOK_H

#include <cstdint>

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

// How a listing of book moves is printed: for a person ("Bookmoves: ...", and a
// line when the position is not in the book), as an xboard thinking line
// ("1 0 0 0 Bookmoves: ...", nothing when it is not) or as a UCI information
// line ("info string Bookmoves: ...", nothing when it is not).
enum class BookListing : std::uint8_t { Console, Protocol, Uci };

// Opens "TorvoBook.bin" in the working directory for the rest of the run;
// true when it could be opened.
bool openBook();
// Whether a book file is open.
bool bookAvailable();
// Lists the book moves of the current position and returns one chosen by
// weight, or 0 when the position is not in the book (or all its weights are 0).
// The moves are pseudo-legal: the caller tests legality before playing one.
Move probeBook(BookListing listing);

// The building blocks of probeBook, open to the tests.
// Opens the file at path as the book (closing a book opened before).
bool openBookFile(const char* path);
// Generates the moves of ply 0 and scans the book from its first record;
// fills list (kMaxBookCandidates entries) in file order, returns the count.
int findBookMoves(BookCandidate* list);
// The first candidate whose running total reaches r (1..total), or 0.
Move pickBookMove(const BookCandidate* list, int count, long long r);

#endif
