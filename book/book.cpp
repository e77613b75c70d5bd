// Opening book in the Polyglot format: 16-byte big-endian records
// (key, move, weight, learn) sorted by key. The book is scanned from its first
// record at every lookup, never past the whole records the file held when it
// was opened; a record names a move by its from and to squares.

#include "book/book.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/position.h"
#include "movegen/movegen.h"

namespace {

std::FILE* bookFile = nullptr;
long long bookRecords = 0;  // whole records in the open file; a cut-off last one is not counted

constexpr int kRecordSize = 16;

// The whole records of the regular file at path, or -1 for anything else: a
// directory, a device (/dev/zero reads without end) or a FIFO (opening it
// would wait for a writer). Asked before the file is opened.
long long regularFileRecords(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<long long>(status.st_size) / kRecordSize;
}

std::uint64_t readBigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Polyglot books write castling as the king taking its own rook (e1h1).
// Returns the king's destination in the engine's form (e1g1) when the record
// names such a move for the side to move, or -1.
int castlingTarget(const Position& pos, int from, int to) {
    const int kingStart = pos.side == White ? 4 : 60;
    if (from != kingStart || pos.kingSquare[pos.side] != kingStart) return -1;
    if (to == kingStart + 3) return kingStart + 2;
    if (to == kingStart - 4) return kingStart - 2;
    return -1;
}

// A number in 0..total-1 from rand(); several draws are combined where
// RAND_MAX is smaller than the total (on Linux one draw always suffices).
long long drawBelow(long long total) {
    unsigned long long value = 0;
    unsigned long long range = 1;
    while (range < static_cast<unsigned long long>(total)) {
        value = value * (static_cast<unsigned long long>(RAND_MAX) + 1) + static_cast<unsigned long long>(std::rand());
        range *= static_cast<unsigned long long>(RAND_MAX) + 1;
    }
    return static_cast<long long>(value % static_cast<unsigned long long>(total));
}

}  // namespace

bool openBookFile(const char* path) {
    if (bookFile) std::fclose(bookFile);
    bookFile = nullptr;
    bookRecords = regularFileRecords(path);
    if (bookRecords < 0) return false;
    bookFile = std::fopen(path, "rb");
    return bookFile != nullptr;
}

bool bookAvailable() { return bookFile != nullptr; }

int findBookMoves(const Position& pos, BookCandidate* list) {
    MoveEntry moves[kMaxMovesPerPly];
    const int generated = generateMoves(pos, moves);
    if (!bookFile) return 0;

    std::clearerr(bookFile);
    if (std::fseek(bookFile, 0, SEEK_SET) != 0) return 0;

    int count = 0;
    long long total = 0;
    unsigned char record[kRecordSize];
    // The record count or a short read (the file cut since it was opened)
    // ends the scan; the records read before it still count.
    for (long long n = 0; n < bookRecords && std::fread(record, 1, kRecordSize, bookFile) == kRecordSize; ++n) {
        const std::uint64_t key = readBigEndian(record, 8);
        if (key > pos.key) break;  // sorted: nothing further on can match
        if (key != pos.key) continue;

        const int bookMove = static_cast<int>(readBigEndian(record + 8, 2));
        const int weight = static_cast<int>(readBigEndian(record + 10, 2));
        const int to = (bookMove & 7) + 8 * ((bookMove >> 3) & 7);
        const int from = ((bookMove >> 6) & 7) + 8 * ((bookMove >> 9) & 7);
        const int castleTo = castlingTarget(pos, from, to);

        for (int i = 0; i < generated && count < kMaxBookCandidates; ++i) {
            const Move m = moves[i].move;
            if (moveFrom(m) != from) continue;
            const bool named = moveTo(m) == to || (castleTo >= 0 && movePiece(m) == King && moveTo(m) == castleTo);
            if (!named) continue;
            total += weight;
            list[count++] = BookCandidate{m, weight, total};
        }
    }
    return count;
}

Move pickBookMove(const BookCandidate* list, int count, long long r) {
    for (int i = 0; i < count; ++i)
        if (list[i].runningTotal >= r) return list[i].move;
    return 0;
}

Move drawBookMove(const BookCandidate* list, int count) {
    const long long total = bookTotal(list, count);
    if (total == 0) return 0;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return pickBookMove(list, count, drawBelow(total) + 1);
}
