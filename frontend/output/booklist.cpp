#include "frontend/output/booklist.h"

#include <cstdio>

#include "book/book.h"
#include "core/movetext.h"
#include "frontend/output/movetext.h"

namespace {
// The candidates of pos into list; their number (0 without a book).
int candidatesOf(const Position& pos, BookCandidate* list) { return bookAvailable() ? findBookMoves(pos, list) : 0; }
}  // namespace

Move listBookMoves(const Position& pos, BookListing listing) {
    static BookCandidate candidates[kMaxBookCandidates];
    const int count = candidatesOf(pos, candidates);
    const long long total = bookTotal(candidates, count);

    // Without weight no share can be given and nothing can be drawn: such a
    // position counts as not in the book.
    if (total == 0) {
        if (listing == BookListing::Console) std::printf("Position not found in %s.\n", kBookFileName);
        return 0;
    }

    static const char* const kPrefix[3] = {"Bookmoves: ", "1 0 0 0 Bookmoves: ", "info string Bookmoves: "};
    std::fputs(kPrefix[int(listing)], stdout);
    for (int i = 0; i < count; ++i) {
        printMove(candidates[i].move);
        std::printf("(%d%%) ", bookShare(candidates[i], total));
    }
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return drawBookMove(candidates, count);
}

void sendUciBookMoves(const Position& pos) {
    static BookCandidate candidates[kMaxBookCandidates];
    const int count = candidatesOf(pos, candidates);
    const long long total = bookTotal(candidates, count);
    if (total == 0) {
        std::fputs("info string book none\n", stdout);
    } else {
        std::fputs("info string book", stdout);
        char text[8];
        for (int i = 0; i < count; ++i)
            std::printf(" %s %d", moveText(candidates[i].move, text), bookShare(candidates[i], total));
        std::fputs("\n", stdout);
    }
    std::fflush(stdout);
}
