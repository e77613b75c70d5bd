// Fuzz target: the book reader on arbitrary file bytes. The first byte picks
// the position (a built-in one), the rest is the book file. Every candidate
// must be a move generated for the position, the running totals must add up
// the weights, and the drawn move must be one of the candidates.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "movegen/movegen.h"
#include "movegen/movelist.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {
std::string bookPath() { return "/tmp/torvo-book-fuzz-" + std::to_string(getpid()) + ".bin"; }

void removeBook() { std::remove(bookPath().c_str()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    initEngineTables();
    static const bool registered = (std::atexit(removeBook), true);
    (void)registered;
    if (size == 0) return 0;
    Position pos;
    FUZZ_REQUIRE(parseFen(builtinPositions[data[0] % kBuiltinPositionCount], pos) == FenError::None);

    const std::string path = bookPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_REQUIRE(f != nullptr);
    if (size > 1) FUZZ_REQUIRE(std::fwrite(data + 1, 1, size - 1, f) == size - 1);
    std::fclose(f);
    FUZZ_REQUIRE(openBookFile(path.c_str()));

    static BookCandidate list[kMaxBookCandidates];
    const Position before = pos;
    const int count = findBookMoves(pos, list);
    FUZZ_REQUIRE(count >= 0 && count <= kMaxBookCandidates);
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        FUZZ_REQUIRE(list[i].weight >= 0 && list[i].weight <= 65535);
        total += list[i].weight;
        FUZZ_REQUIRE(list[i].runningTotal == total);
        bool generated = false;
        MoveEntry moves[kMaxMovesPerPly];
        const int n = generateMoves(pos, moves);
        for (int k = 0; k < n; ++k) generated |= moves[k].move == list[i].move;
        FUZZ_REQUIRE(generated);
    }
    const Move drawn = drawBookMove(list, count);
    FUZZ_REQUIRE(std::memcmp(&before, &pos, sizeof pos) == 0);
    if (drawn != 0) {
        bool listed = false;
        for (int i = 0; i < count; ++i) listed |= list[i].move == drawn;
        FUZZ_REQUIRE(listed);
    } else {
        FUZZ_REQUIRE(total == 0);
    }
    return 0;
}
