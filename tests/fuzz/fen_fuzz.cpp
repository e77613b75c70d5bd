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
void walk(Board& board, int depth) {
    const Position& pos = board.pos;
    const Position before = pos;
    MoveEntry moves[kMaxMovesPerPly];
    const int n = generateMoves(pos, moves);
    FUZZ_REQUIRE(n >= 0 && n <= kMaxMovesPerPly);
    for (int i = 0; i < n; ++i) {
        const Move m = moves[i].move;
        FUZZ_REQUIRE(moveCaptured(m) != King);
        if (!makeMove(board, m)) {
            FUZZ_REQUIRE(std::memcmp(&before, &pos, sizeof pos) == 0);
            continue;
        }
        requireSoundPosition(pos);
        if (depth > 1) walk(board, depth - 1);
        FUZZ_REQUIRE(takeBack(board));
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
    Position records[2];
    Board board;
    startBoard(board, parsed, records, 2);
    walk(board, 2);
    return 0;
}
