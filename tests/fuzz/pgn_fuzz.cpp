// Fuzz target: the PGN and EPD reader of torvo analyse on arbitrary file
// bytes. Whatever the bytes, the reader ends (each record starts on a later
// line than the one before, so there are no more records than lines) and
// every record is well formed: numbered in turn, its lines within the input,
// its moves single words of movetext, its result a termination marker. A
// record that replays is a game of legal moves, each written in SAN and read
// back as the same move, and the game written back as PGN reads back as the
// same game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "movegen/legal.h"
#include "tests/fuzz/fuzz_checks.h"
#include "tools/pgn.h"
#include "tools/san.h"

namespace {
bool isResult(const std::string& w) { return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*"; }

// Every record of the text, with the rules of a record read checked.
std::vector<GameRecord> readChecked(const std::string& text) {
    std::vector<GameRecord> records;
    std::vector<char> bytes(text.begin(), text.end());
    std::FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    FUZZ_REQUIRE(in != nullptr);
    int lines = 1;
    for (const char c : text) lines += c == '\n';
    GameReader reader(in);
    GameRecord r;
    while (reader.next(r)) {
        FUZZ_REQUIRE(r.number == int(records.size()) + 1);
        FUZZ_REQUIRE(r.number <= lines);
        FUZZ_REQUIRE(r.firstLine >= 1 && r.firstLine <= reader.line() && reader.line() <= lines);
        if (!records.empty()) FUZZ_REQUIRE(r.firstLine > records.back().firstLine);
        if (!r.error.empty()) FUZZ_REQUIRE(r.errorLine >= r.firstLine && r.errorLine <= reader.line());
        FUZZ_REQUIRE(isResult(r.result));
        FUZZ_REQUIRE(r.moves.size() == r.moveLines.size());
        if (r.epd) FUZZ_REQUIRE(!r.fen.empty() && r.moves.empty() && r.tags.empty());
        for (const auto& [name, value] : r.tags) FUZZ_REQUIRE(!name.empty());
        int previousLine = r.firstLine;
        for (std::size_t i = 0; i < r.moves.size(); ++i) {
            const std::string& m = r.moves[i];
            // One word of movetext, not annotation signs alone (a word glued to
            // its move number, "12.$1" or "12.*", is still taken for a move).
            FUZZ_REQUIRE(m.find_first_not_of("!?") != std::string::npos);
            FUZZ_REQUIRE(m.find_first_of(" \t\r\n\f\v{}();") == std::string::npos);
            FUZZ_REQUIRE(r.moveLines[i] >= previousLine && r.moveLines[i] <= reader.line());
            previousLine = r.moveLines[i];
        }
        records.push_back(r);
    }
    FUZZ_REQUIRE(!reader.next(r));  // the end stays the end
    std::fclose(in);
    return records;
}

// The replayed game: legal moves from sound positions, each one's SAN read
// back as the same move.
void requireLegalGame(const ReplayedGame& game) {
    FUZZ_REQUIRE(game.positions.size() == game.moves.size() + 1);
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const Position& before = game.positions[i];
        requireSoundPosition(before);
        FUZZ_REQUIRE(isLegalHere(before, game.moves[i]));
        FUZZ_REQUIRE(parseSan(before, sanOf(before, game.moves[i]).c_str()) == game.moves[i]);
    }
    requireSoundPosition(game.positions.back());
}

// The game as a PGN writer puts it: its start position as a FEN tag, then
// its moves in SAN with move numbers, then its result.
std::string pgnOf(const ReplayedGame& game, const std::string& result) {
    std::string text = "[Event \"again\"]\n";
    if (game.startsFromFen) text += "[FEN \"" + fenOf(game.positions[0]) + "\"]\n";
    text += "\n";
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const Position& before = game.positions[i];
        if (before.side == White || i == 0)
            text += std::to_string(before.moveNumber) + (before.side == White ? ". " : "... ");
        text += sanOf(before, game.moves[i]) + (i % 8 == 7 ? "\n" : " ");
    }
    return text + result + "\n";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    initEngineTables();
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (GameRecord& record : readChecked(text)) {
        if (!record.error.empty()) continue;
        ReplayedGame game;
        if (!replayGame(record, game)) {
            FUZZ_REQUIRE(!record.error.empty());
            continue;
        }
        requireLegalGame(game);
        if (record.epd) continue;
        const std::vector<GameRecord> again = readChecked(pgnOf(game, record.result));
        FUZZ_REQUIRE(again.size() == 1 && again[0].error.empty() && again[0].result == record.result);
        GameRecord copy = again[0];
        ReplayedGame replayed;
        FUZZ_REQUIRE(replayGame(copy, replayed));
        FUZZ_REQUIRE(replayed.moves == game.moves);
    }
    return 0;
}
