// The training data of torvo datagen: records packed and unpacked (every
// field, the piece order, the counters at their ends, bytes that are not a
// position), the header and its refusals, the writer and the reader on files
// (counts rewritten after each game, bytes after the counts ignored, a killed
// writer resumed), and self-play games that come out the same every time.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fen.h"
#include "tests/fixtures.h"
#include "tools/selfplay.h"
#include "tools/trainingdata.h"

namespace {

Position positionOf(const char* fen) {
    initEngineTables();
    Position p{};
    EXPECT_EQ(parseFen(fen, p), FenError::None) << fen;
    return p;
}

// A file name of the test's own in the temporary folder.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / ("torvo-datagen-test-" + std::string(name))).string();
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = std::getc(f)) != EOF;) bytes.push_back(std::uint8_t(c));
    std::fclose(f);
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, const char* mode = "wb") {
    std::FILE* f = std::fopen(path.c_str(), mode);
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

struct RecordCase {
    const char* fen;
    int score, result, ply;
    int heldScore, heldPly;  // as the record holds them
};

const RecordCase kRecordCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 25, kResultDraw, 0, 25, 0},
    // Some castling rights, Black to move, a half-move clock.
    {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 5 40", -140, kResultLoss, 77, -140, 77},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 99 60", 3, kResultWin, 118, 3, 118},
    // En passant for White (f6) and for Black (d3).
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", -310, kResultLoss, 4, -310, 4},
    {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", 8000, kResultWin, 3, 8000, 3},
    // Promoted pieces: three black knights, three white queens.
    {"nnn4k/8/8/8/8/8/8/1QQQK3 b - - 0 90", -2500, kResultLoss, 178, -2500, 178},
    // A score beyond an i16 and a ply beyond a u16 are held at their ends.
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 40000, kResultWin, 70000, 32767, 65535},
    {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", -40000, kResultLoss, 9, -32767, 9},
};

TEST(TrainingRecord, RoundTripsEveryField) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.fen);
        const Position original = positionOf(c.fen);
        const PackedRecord packed = packRecord(original, c.score, c.result, c.ply);
        TrainingSample sample;
        ASSERT_TRUE(unpackRecord(packed.data(), sample));
        // The key covers the pieces, the side, the castling rights and en passant.
        EXPECT_EQ(sample.pos.key, original.key);
        EXPECT_EQ(sample.pos.side, original.side);
        EXPECT_EQ(sample.pos.castling, original.castling);
        EXPECT_EQ(sample.pos.epSquare, original.epSquare);
        EXPECT_EQ(sample.pos.fifty, original.fifty);
        for (int piece = Pawn; piece <= King; ++piece)
            for (int colour = White; colour <= Black; ++colour)
                EXPECT_EQ(sample.pos.pieces[piece][colour], original.pieces[piece][colour]);
        EXPECT_EQ(sample.score, c.heldScore);
        EXPECT_EQ(sample.result, c.result);
        EXPECT_EQ(sample.ply, c.heldPly);
        EXPECT_EQ(packRecord(sample.pos, sample.score, sample.result, sample.ply), packed);
    }
}

TEST(TrainingRecord, StartPositionBytes) {
    const Position start = positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const PackedRecord r = packRecord(start, -17, kResultWin, 258);
    const PackedRecord expected = {
        0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff,  // occupancy: ranks 1, 2, 7, 8
        0x24, 0x53, 0x36, 0x42,                          // R N, B Q, K B, N R (low nibble first)
        0x11, 0x11, 0x11, 0x11, 0x99, 0x99, 0x99, 0x99,  // the pawns, White's then Black's
        0xac, 0xdb, 0xbe, 0xca,                          // Black's r n, b q, k b, n r
        0xef, 0xff,                                      // score -17
        0x02,                                            // a win for the side to move
        0x1e,                                            // White to move, all four rights
        0x00, 0x00,                                      // no en passant, clock 0
        0x02, 0x01,                                      // ply 258
    };
    EXPECT_EQ(r, expected);
    const Position ep = positionOf("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3 7 2");
    const PackedRecord e = packRecord(ep, 0, kResultDraw, 3);
    EXPECT_EQ(e[27], 1 | 1 << 1 | 8 << 1);  // Black to move, K and q
    EXPECT_EQ(e[28], 4);                    // the d file
    EXPECT_EQ(e[29], 7);
}

TEST(TrainingRecord, BytesThatAreNoPositionAreRefused) {
    const Position start = positionOf("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    const PackedRecord good = packRecord(start, 0, kResultDraw, 10);
    TrainingSample sample;
    ASSERT_TRUE(unpackRecord(good.data(), sample));
    struct Spoil {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // The pieces of e1, e2, e8 are nibbles 0, 1 (byte 8) and 2 (byte 9).
    const Spoil spoils[] = {
        {"an empty nibble for a piece", 8, 0x10},        {"piece code 7", 8, 0x17},
        {"a white king for the black one", 9, 0x06},     {"a result of 3", 26, 3},
        {"a flag beyond the castling rights", 27, 0x20}, {"en passant file 9", 28, 9},
        {"en passant where no pawn stepped", 28, 1},     {"castling without the rook", 27, 0x02},
    };
    for (const Spoil& s : spoils) {
        PackedRecord bad = good;
        bad[s.at] = s.value;
        EXPECT_FALSE(unpackRecord(bad.data(), sample)) << s.what;
    }
}

TEST(TrainingHeader, RoundTripAndRefusals) {
    const PackedHeader h = packHeader(DataHeader{123456789012ULL, 77});
    EXPECT_EQ(std::string(h.begin(), h.begin() + 8), "TORVODAT");
    EXPECT_EQ(h[8], 1);
    EXPECT_EQ(h[12], 32);
    DataHeader back;
    std::string error;
    ASSERT_TRUE(unpackHeader(h.data(), back, error));
    EXPECT_EQ(back.records, 123456789012ULL);
    EXPECT_EQ(back.games, 77u);
    struct Spoil {
        std::size_t at;
        std::uint8_t value;
        const char* words;
    };
    const Spoil spoils[] = {{0, 'X', "TORVODAT"}, {8, 2, "version 2"}, {12, 16, "16 bytes"}, {13, 1, "288 bytes"}};
    for (const Spoil& s : spoils) {
        PackedHeader bad = h;
        bad[s.at] = s.value;
        error.clear();
        EXPECT_FALSE(unpackHeader(bad.data(), back, error)) << s.words;
        EXPECT_NE(error.find(s.words), std::string::npos) << error;
    }
}

// Two games of records from the case table.
std::vector<std::vector<PackedRecord>> twoGames() {
    std::vector<std::vector<PackedRecord>> games(2);
    int i = 0;
    for (const RecordCase& c : kRecordCases)
        games[i++ % 2].push_back(packRecord(positionOf(c.fen), c.score, c.result, c.ply));
    return games;
}

TEST(TrainingFile, WriterAndReaderRoundTrip) {
    const std::string path = tempPath("roundtrip.dat");
    const auto games = twoGames();
    std::string error;
    {
        TrainingDataWriter w;
        ASSERT_TRUE(w.create(path, error)) << error;
        EXPECT_EQ(fileBytes(path).size(), kDataHeaderBytes);
        for (const auto& g : games) ASSERT_TRUE(w.addGames(g, 1, error)) << error;
        ASSERT_TRUE(w.close(error)) << error;
    }
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    const std::size_t total = games[0].size() + games[1].size();
    ASSERT_EQ(bytes.size(), kDataHeaderBytes + total * kDataRecordBytes);
    TrainingDataReader r;
    ASSERT_TRUE(r.open(path, error)) << error;
    EXPECT_EQ(r.header().records, total);
    EXPECT_EQ(r.header().games, 2u);
    EXPECT_EQ(r.extraBytes(), 0u);
    std::size_t n = 0;
    TrainingSample sample;
    for (const auto& g : games)
        for (const PackedRecord& expected : g) {
            ASSERT_TRUE(r.next(sample)) << r.error();
            EXPECT_EQ(packRecord(sample.pos, sample.score, sample.result, sample.ply), expected);
            ++n;
        }
    EXPECT_FALSE(r.next(sample));
    EXPECT_EQ(n, total);
    std::remove(path.c_str());
}

TEST(TrainingFile, KilledWriterIsResumedFromItsCounts) {
    const std::string path = tempPath("resume.dat");
    const auto games = twoGames();
    std::string error;
    {
        TrainingDataWriter w;
        ASSERT_TRUE(w.create(path, error));
        ASSERT_TRUE(w.addGames(games[0], 1, error));
        ASSERT_TRUE(w.close(error));
    }
    const std::vector<std::uint8_t> oneGame = fileBytes(path);
    // A writer killed after writing part of the second game's records.
    writeBytes(path, std::vector<std::uint8_t>(games[1][0].begin(), games[1][0].begin() + 20), "ab");
    {
        TrainingDataReader r;
        ASSERT_TRUE(r.open(path, error));
        EXPECT_EQ(r.header().games, 1u);
        EXPECT_EQ(r.extraBytes(), 20u);
        PackedRecord raw;
        std::size_t n = 0;
        while (r.nextRaw(raw)) ++n;
        EXPECT_EQ(n, games[0].size());  // what follows the counts is not read
    }
    {
        TrainingDataWriter w;
        ASSERT_TRUE(w.resume(path, error)) << error;
        EXPECT_EQ(fileBytes(path), oneGame);  // cut back to the complete game
        EXPECT_EQ(w.header().games, 1u);
        ASSERT_TRUE(w.addGames(games[1], 1, error));
        ASSERT_TRUE(w.close(error));
    }
    const std::string straight = tempPath("straight.dat");
    {
        TrainingDataWriter w;
        ASSERT_TRUE(w.create(straight, error));
        for (const auto& g : games) ASSERT_TRUE(w.addGames(g, 1, error));
        ASSERT_TRUE(w.close(error));
    }
    EXPECT_EQ(fileBytes(path), fileBytes(straight));

    // Shorter than its counts: refused by the reader and by resume.
    std::vector<std::uint8_t> cut = fileBytes(path);
    cut.resize(cut.size() - 1);
    writeBytes(path, cut);
    TrainingDataReader r;
    EXPECT_FALSE(r.open(path, error));
    EXPECT_NE(error.find("shorter"), std::string::npos) << error;
    TrainingDataWriter w;
    EXPECT_FALSE(w.resume(path, error));
    // Not training data at all: refused, and left as it was.
    const std::vector<std::uint8_t> foreign(64, 'x');
    writeBytes(path, foreign);
    TrainingDataWriter w2;
    EXPECT_FALSE(w2.resume(path, error));
    EXPECT_EQ(fileBytes(path), foreign);
    // A file that does not exist yet is begun.
    std::remove(path.c_str());
    TrainingDataWriter w3;
    ASSERT_TRUE(w3.resume(path, error)) << error;
    ASSERT_TRUE(w3.close(error));
    EXPECT_EQ(fileBytes(path).size(), kDataHeaderBytes);
    std::remove(path.c_str());
    std::remove(straight.c_str());
}

TEST(SelfPlay, GameRandomIsSeededByTheSeedAndTheGame) {
    GameRandom a(5, 11), b(5, 11), c(5, 12), d(6, 11);
    bool differs = false;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        differs = differs || x != c.next() || x != d.next();
    }
    EXPECT_TRUE(differs);
}

TEST(SelfPlay, AGameComesOutTheSameWhoeverPlayedBefore) {
    initEngineTables();
    SelfPlaySettings settings;
    settings.softNodes = 300;
    settings.maxNodes = 1200;
    settings.hashMiB = 1;
    SelfPlayer fresh(settings), used(settings);
    ASSERT_TRUE(fresh.ready() && used.ready());
    const std::vector<Position> openings;
    used.play(openings, 9, 4);
    const SelfPlayGame g = fresh.play(openings, 9, 3);
    const SelfPlayGame again = used.play(openings, 9, 3);
    EXPECT_EQ(g.records, again.records);
    EXPECT_EQ(g.plies, again.plies);
    EXPECT_GE(g.randomPlies, kDefaultMinRandomPlies);
    EXPECT_LE(g.randomPlies, kDefaultMaxRandomPlies);
    ASSERT_FALSE(g.records.empty());
    for (const PackedRecord& r : g.records) {
        TrainingSample s;
        ASSERT_TRUE(unpackRecord(r.data(), s));
        EXPECT_FALSE(s.pos.inCheck);
        EXPECT_GE(s.ply, g.randomPlies);
        EXPECT_LT(s.ply, g.plies + 1);
        const int white = s.pos.side == White ? s.result : kResultWin - s.result;
        EXPECT_EQ(white, g.whiteResult);
    }
}

TEST(SelfPlay, OpeningsAreDrawnFromTheList) {
    initEngineTables();
    SelfPlaySettings settings;
    settings.softNodes = 200;
    settings.maxNodes = 800;
    settings.hashMiB = 1;
    settings.minRandomPlies = settings.maxRandomPlies = 0;
    SelfPlayer player(settings);
    // A pawn ending no game from the start position reaches in a few plies.
    const std::vector<Position> openings = {positionOf("8/4k3/8/8/8/8/4PK2/8 w - - 0 1")};
    const SelfPlayGame g = player.play(openings, 1, 0);
    ASSERT_FALSE(g.records.empty());
    TrainingSample first;
    ASSERT_TRUE(unpackRecord(g.records[0].data(), first));
    EXPECT_EQ(first.ply, 0);
    EXPECT_EQ(first.pos.key, openings[0].key);
}

}  // namespace

namespace {

// The nodes and the depth of one strong search of the start position, from an empty table.
PositionAnalysis startSearch(const AnalysisLimits& limits) {
    initEngineTables();
    PositionSearcher searcher(limits);
    searcher.newGame();
    Position records[kSearchPlyMargin];
    Board board;
    startBoard(board, positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), records,
               kSearchPlyMargin);
    return searcher.search(board);
}

TEST(SelfPlay, SoftNodeLimitEndsTheSearchAfterTheIterationThatPassedIt) {
    AnalysisLimits soft;
    soft.strong = true;
    soft.softNodes = 5000;
    soft.nodes = 200000;  // the hard cap, far beyond
    const PositionAnalysis a = startSearch(soft);
    ASSERT_GT(a.depth, 1);
    EXPECT_GE(a.nodes, soft.softNodes);
    // The same depth without the soft limit: the same search, so it stopped at that depth's end ...
    AnalysisLimits toDepth;
    toDepth.strong = true;
    toDepth.depth = a.depth;
    EXPECT_EQ(startSearch(toDepth).nodes, a.nodes);
    // ... and the depth before it had not reached the limit.
    toDepth.depth = a.depth - 1;
    EXPECT_LT(startSearch(toDepth).nodes, soft.softNodes);
}

}  // namespace
