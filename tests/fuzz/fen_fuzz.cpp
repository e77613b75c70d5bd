// Fuzz target: FEN import on arbitrary text. Whatever the text, the parse
// ends with an error or with a position in play: one that keeps the rules of
// requireSoundPosition, whose every legal move keeps them too, and whose
// moves are taken back to the very same record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/movelist.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {
// Every legal move to the given depth, each checked and taken back.
void walk(int depth, int ply) {
    const Position before = pos;
    const int n = generateMoves(ply);
    FUZZ_REQUIRE(n >= 0 && n <= kMaxMovesPerPly);
    for (int i = plyStart[ply]; i < plyStart[ply] + n; ++i) {
        const Move m = moveStack[i].move;
        FUZZ_REQUIRE(moveCaptured(m) != King);
        if (!makeMove(m)) {
            FUZZ_REQUIRE(std::memcmp(&before, &pos, sizeof pos) == 0);
            continue;
        }
        requireSoundPosition(pos);
        if (depth > 1) walk(depth - 1, ply + 1);
        FUZZ_REQUIRE(takeBack());
        FUZZ_REQUIRE(std::memcmp(&before, &pos, sizeof pos) == 0);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    initEngineTables();
    const std::string text(reinterpret_cast<const char*>(data), size);
    Position parsed;
    if (parseFen(text.c_str(), parsed) != FenError::None) return 0;
    requireSoundPosition(parsed);
    FUZZ_REQUIRE(parsed.movesMade == 0);
    pos = parsed;
    plyStart[0] = 0;
    walk(2, 0);
    return 0;
}
