// Opening book: lookup, listing, weighted choice and damaged files, on small
// books written here, and on Debian's published Polyglot book when installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "book/book.h"
#include "core/attacks.h"
#include "core/fen.h"
#include "core/position.h"
#include "frontend/engine/bookpath.h"
#include "frontend/output/booklist.h"
#include "tests/fixtures.h"

namespace {

namespace fs = std::filesystem;

// Builds small books as raw bytes, writes them to a temporary directory, opens them with the
// engine and compares the printed listing and the drawn move with expected text. Most lookups go
// through probe, while findBookMoves and pickBookMove are called directly where the candidate list
// or an exact draw matters. The current book and the position pos outlive a single call, so a test
// sets the position and opens its book before it looks anything up. For the installed book the
// expected listing comes from a separate decoder here, not from the engine's own reader.
constexpr HashKey kStartKey = 0x463b96181691fc9cULL;
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kNotFound = "Position not found in TorvoBook.bin.\n";
constexpr const char* kDebianBook = "/usr/share/games/gnuchess/book.bin";

struct Record {
    HashKey key;
    std::string move;  // coordinate text, e.g. "e2e4" or "e7e8q"
    // Only the low 16 bits reach the file, so 65535 is the largest weight a record can carry.
    int weight;
};

// Squares count from a1 = 0 along the ranks to h8 = 63: "e7" gives 4 + 8 * 6 = 52. The text is not
// checked, so it must hold a file letter and a rank digit at the given index.
int squareOf(const std::string& text, std::size_t at) { return (text[at] - 'a') + 8 * (text[at + 1] - '1'); }

// The Polyglot move field: to-file, to-rank, from-file, from-rank, promotion.
std::uint16_t polyglotMove(const std::string& text) {
    // For "e2e4" from is 12 and to is 28, so the fields are 4, 3 << 3, 4 << 6 and 1 << 9, together
    // 796 (0x031c).
    const int from = squareOf(text, 0);
    const int to = squareOf(text, 2);
    int promotion = 0;
    // The leading blank makes n, b, r and q the codes 1 to 4, and leaves 0 for a move without
    // promotion.
    if (text.size() > 4) promotion = int(std::string(" nbrq").find(text[4]));
    return std::uint16_t((to & 7) | ((to >> 3) << 3) | ((from & 7) << 6) | ((from >> 3) << 9) | (promotion << 12));
}

// Each record becomes 16 bytes: 8 of key, 2 of move, 2 of weight, 4 of zeros. The records are
// written in the order given, without sorting, so a test that wants a well-formed book must list
// its keys in ascending order.
std::string encode(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& r : records) {
        // The most significant byte goes first, as in the move and weight below: the start key
        // begins with the bytes 0x46, 0x3b.
        for (int shift = 56; shift >= 0; shift -= 8) bytes += char((r.key >> shift) & 0xff);
        const std::uint16_t m = polyglotMove(r.move);
        bytes += char(m >> 8);
        bytes += char(m & 0xff);
        bytes += char((r.weight >> 8) & 0xff);
        bytes += char(r.weight & 0xff);
        bytes += std::string(4, '\0');  // learn
    }
    return bytes;
}

// Independent reader for a published book: the moves of one key in file order.
struct BookEntry {
    std::string move;
    int weight;
};

// Reads the whole file instead of stopping at a greater key, so it does not depend on the order of
// the records. A missing file gives an empty list, and an incomplete last record ends the loop
// because the 16-byte read fails.
std::vector<BookEntry> readEntries(const char* path, HashKey key) {
    std::vector<BookEntry> entries;
    std::ifstream in(path, std::ios::binary);
    unsigned char rec[16];
    while (in.read(reinterpret_cast<char*>(rec), 16)) {
        HashKey k = 0;
        for (int i = 0; i < 8; ++i) k = (k << 8) | rec[i];
        if (k != key) continue;
        // The top bits of the move word, which hold the promotion, are left out of the text, so a
        // promotion would come back as its two squares only.
        const int m = (rec[8] << 8) | rec[9];
        std::string text;
        text += char('a' + ((m >> 6) & 7));
        text += char('1' + ((m >> 9) & 7));
        text += char('a' + (m & 7));
        text += char('1' + ((m >> 3) & 7));
        entries.push_back({text, (rec[10] << 8) | rec[11]});
    }
    return entries;
}

// Needs a total weight above zero, because the total is the divisor. Entries are not filtered: one
// that matches no generated move would still be listed and counted here.
std::string listingOf(const std::vector<BookEntry>& entries) {
    long long total = 0;
    for (const BookEntry& e : entries) total += e.weight;
    std::string text = "Bookmoves: ";
    // Multiplying before dividing means a share is rounded down just once: weight 1 of 3 gives 100
    // / 3 = 33, so the shares need not add up to 100.
    for (const BookEntry& e : entries) text += e.move + "(" + std::to_string(e.weight * 100LL / total) + "%) ";
    return text + "\n";
}

std::string moveString(Move m) {
    const char* files = "abcdefgh";
    std::string text;
    text += files[moveFrom(m) & 7];
    text += char('1' + (moveFrom(m) >> 3));
    text += files[moveTo(m) & 7];
    text += char('1' + (moveTo(m) >> 3));
    // Two blanks lead here, against one in polyglotMove: the engine's promotion codes run from 2
    // for a knight to 5 for a queen, one above those in the file.
    if (movePromotion(m)) text += "  nbrq"[movePromotion(m)];
    return text;
}

class BookTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, and through inheritance for PublishedBookTest
    // too, since setPosition in SetUp comes after it.
    static void SetUpTestSuite() { initEngineTables(); }

    void SetUp() override {
        std::error_code ec;
        // The clock count and the test's name keep the directories of different tests and runs
        // apart, so that one test's TearDown does not delete another's books.
        dir_ = fs::temp_directory_path(ec) /
               ("torvo_book_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_, ec);
        ASSERT_FALSE(ec) << ec.message();
        listing_ = BookListing::Console;
        // Tests replace the position or overwrite its key, so each one starts again from the
        // initial position.
        ASSERT_TRUE(setPosition(kStartFen));
    }

    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The default name is the one openBookByName is asked for in the working directory test.
    // Writing the same name again replaces the earlier book, and the stream is closed on return,
    // so all bytes are written out before the caller opens the file.
    std::string writeFile(const std::string& bytes, const char* name = "TorvoBook.bin") {
        const std::string path = (dir_ / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    // The ASSERT macros need a function returning void. The temporary path string lives until the
    // call ends, which keeps c_str() valid for openBookFile.
    void openBytes(const std::string& bytes) { ASSERT_TRUE(openBookFile(writeFile(bytes).c_str())); }

    // The book moves listed in the form of listing_ (as the front end lists
    // them) and the one drawn, with the standard output.
    Move probe(std::string* output) {
        ::testing::internal::CaptureStdout();
        // The move is drawn at random, so a caller can expect one exact move only when a single
        // candidate has weight; otherwise it must accept a set.
        const Move m = listBookMoves(pos, listing_);
        *output = ::testing::internal::GetCapturedStdout();
        return m;
    }

    fs::path dir_;
    BookListing listing_ = BookListing::Console;
};

// ---------------------------------------------------------------------------
// Listing and choice for books that hold the start position.

struct ListingCase {
    const char* name;
    std::vector<Record> records;
    int outputMode;
    const char* listing;
    // The moves a random draw may return. A move can be listed and still be absent here, as with
    // weight 0.
    std::set<std::string> choosable;
};

TEST_F(BookTest, ListsStartPositionMovesAndChoosesAmongPositiveWeights) {
    // The neighbouring keys make the sharpest test of the key comparison: the record before must
    // be passed over and the one after must end the scan, with neither adding to the total.
    const HashKey before = kStartKey - 1;
    const HashKey after = kStartKey + 1;
    // Shares are taken of the matched records only: with e2e5 and e7e5 skipped, b1c3 has 3 of 3
    // and shows 100%. In the large case the total is 131071, so 65535 * 100 / 131071 gives 49, and
    // weight 1 shows 0% though it can still be drawn.
    const std::vector<ListingCase> cases = {
        {"weights 2-1-1",
         {{kStartKey, "e2e4", 2}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 1}},
         0,
         "Bookmoves: e2e4(50%) d2d4(25%) g1f3(25%) \n",
         {"e2e4", "d2d4", "g1f3"}},
        {"weights 1-1-1, shares rounded down",
         {{kStartKey, "e2e4", 1}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 1}},
         0,
         "Bookmoves: e2e4(33%) d2d4(33%) g1f3(33%) \n",
         {"e2e4", "d2d4", "g1f3"}},
        {"protocol mode",
         {{kStartKey, "e2e4", 2}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 1}},
         1,
         "1 0 0 0 Bookmoves: e2e4(50%) d2d4(25%) g1f3(25%) \n",
         {"e2e4", "d2d4", "g1f3"}},
        {"file order, not weight order, among other keys",
         {{before, "a2a3", 9}, {kStartKey, "g1f3", 1}, {kStartKey, "c2c4", 3}, {after, "h2h4", 9}},
         0,
         "Bookmoves: g1f3(25%) c2c4(75%) \n",
         {"g1f3", "c2c4"}},
        {"weight 0 listed but never chosen",
         {{kStartKey, "e2e4", 0}, {kStartKey, "d2d4", 1}},
         0,
         "Bookmoves: e2e4(0%) d2d4(100%) \n",
         {"d2d4"}},
        {"two records for one move give two candidates",
         {{kStartKey, "e2e4", 1}, {kStartKey, "e2e4", 1}, {kStartKey, "d2d4", 2}},
         0,
         "Bookmoves: e2e4(25%) e2e4(25%) d2d4(50%) \n",
         {"e2e4", "d2d4"}},
        {"records naming no generated move are skipped",
         {{kStartKey, "e2e5", 7}, {kStartKey, "e7e5", 7}, {kStartKey, "b1c3", 3}},
         0,
         "Bookmoves: b1c3(100%) \n",
         {"b1c3"}},
        {"large weights",
         {{kStartKey, "e2e4", 65535}, {kStartKey, "d2d4", 65535}, {kStartKey, "c2c4", 1}},
         0,
         "Bookmoves: e2e4(49%) d2d4(49%) c2c4(0%) \n",
         {"e2e4", "d2d4", "c2c4"}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        openBytes(encode(c.records));
        listing_ = c.outputMode ? BookListing::Protocol : BookListing::Console;
        std::string out;
        const Move m = probe(&out);
        EXPECT_EQ(out, c.listing);
        EXPECT_EQ(c.choosable.count(moveString(m)), 1u) << moveString(m);
        // A second lookup starts again from the first record.
        EXPECT_EQ(c.choosable.count(moveString(probe(&out))), 1u);
        EXPECT_EQ(out, c.listing);
        EXPECT_EQ(pos.key, kStartKey) << "the lookup must not change the position";
    }
}

TEST_F(BookTest, EveryDrawPicksInProportionToWeight) {
    struct DrawCase {
        const char* name;
        std::vector<Record> records;
    };
    // With weights 5, 0, 2 the running totals are 5, 5, 7: the middle move shares its total with
    // the one before and must get no draw. With a leading 0 the first total is 0, which r,
    // starting at 1, must not select.
    const std::vector<DrawCase> cases = {
        {"2-1-1", {{kStartKey, "e2e4", 2}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 1}}},
        {"weight 0 first", {{kStartKey, "e2e4", 0}, {kStartKey, "d2d4", 3}, {kStartKey, "g1f3", 0}}},
        {"weight 0 between", {{kStartKey, "c2c4", 5}, {kStartKey, "d2d4", 0}, {kStartKey, "g1f3", 2}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        openBytes(encode(c.records));
        BookCandidate list[kMaxBookCandidates];
        const int count = findBookMoves(pos, list);
        // The counts below are matched to the records by index, so each record must have produced
        // one candidate.
        ASSERT_EQ(count, int(c.records.size()));
        long long total = 0;
        for (const Record& r : c.records) total += r.weight;
        // The last running total is the range of the draw; if it were off, some move would be
        // picked too often or not at all.
        ASSERT_EQ(list[count - 1].runningTotal, total);

        // r runs over 1..total, the range of rand() % total + 1: each move is
        // picked exactly as often as its weight says.
        std::vector<int> picks(c.records.size(), 0);
        for (long long r = 1; r <= total; ++r) {
            const Move m = pickBookMove(list, count, r);
            bool known = false;
            for (std::size_t i = 0; i < c.records.size(); ++i)
                if (moveString(m) == c.records[i].move) {
                    // The moves within a case differ, so one draw adds to one count only.
                    ++picks[i];
                    known = true;
                }
            EXPECT_TRUE(known) << moveString(m);
        }
        for (std::size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(picks[i], c.records[i].weight) << c.records[i].move;
    }
}

TEST_F(BookTest, KeepsMoreThanSixteenCandidates) {
    // All twenty legal first moves, so with weight 1 each the share is 100 / 20 = 5%.
    const std::vector<std::string> startMoves = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3",
                                                 "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
                                                 "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
    std::vector<Record> records;
    std::string expected = "Bookmoves: ";
    for (std::size_t i = 0; i < startMoves.size(); ++i) {
        // Reverse order in the file, to see file order kept in the listing.
        const std::string& move = startMoves[startMoves.size() - 1 - i];
        records.push_back({kStartKey, move, 1});
        expected += move + "(5%) ";
    }
    expected += "\n";
    openBytes(encode(records));
    std::string out;
    const Move m = probe(&out);
    EXPECT_EQ(out, expected);
    EXPECT_NE(m, 0u);

    BookCandidate list[kMaxBookCandidates];
    const int count = findBookMoves(pos, list);
    ASSERT_EQ(count, 20);
    // The last candidates stay reachable by the draw.
    EXPECT_EQ(moveString(pickBookMove(list, count, 20)), startMoves.front());
    // With weight 1 each, draw r picks the r-th candidate. The file runs backwards, so draw 17,
    // the first past sixteen, is index 19 - 16 = 3 of startMoves, b2b4.
    EXPECT_EQ(moveString(pickBookMove(list, count, 17)), startMoves[3]);
}

// ---------------------------------------------------------------------------
// Positions that are not in the book.

struct MissCase {
    const char* name;
    std::string bytes;
    // When false, bytes is ignored and a path that does not exist is opened instead.
    bool openable;
    int candidates;  // what the scan finds before the weights are looked at
};

TEST_F(BookTest, PositionNotInBookReturnsNoMove) {
    // Three records make 48 bytes. The first 15 fall one byte short of a record, and the first 8
    // hold a key alone.
    const std::string start3 = encode({{kStartKey, "e2e4", 2}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 1}});
    // The zero weight case separates finding from drawing: two candidates match, yet the total is
    // 0, so no move is returned and the result reads as a miss. In the greater key case the
    // matching record comes second and must not be reached.
    const std::vector<MissCase> cases = {
        {"empty file", "", true, 0},
        {"only other keys", encode({{kStartKey - 5, "e2e4", 1}, {kStartKey + 5, "d2d4", 1}}), true, 0},
        {"all weights zero", encode({{kStartKey, "e2e4", 0}, {kStartKey, "d2d4", 0}}), true, 2},
        {"no record names a generated move", encode({{kStartKey, "e2e5", 4}, {kStartKey, "a1a8", 4}}), true, 0},
        {"scan stops at a greater key", encode({{kStartKey + 1, "a2a3", 1}, {kStartKey, "e2e4", 1}}), true, 0},
        {"shorter than one record", start3.substr(0, 15), true, 0},
        {"key but no move", start3.substr(0, 8), true, 0},
        {"file missing", "", false, 0},
    };
    for (const MissCase& c : cases) {
        for (int mode = 0; mode <= 1; ++mode) {
            SCOPED_TRACE(std::string(c.name) + (mode ? ", protocol mode" : ", console mode"));
            if (c.openable)
                openBytes(c.bytes);
            else
                EXPECT_FALSE(openBookFile((dir_ / "absent.bin").string().c_str()));
            listing_ = mode ? BookListing::Protocol : BookListing::Console;
            std::string out;
            EXPECT_EQ(probe(&out), 0u);
            // A miss is reported in words on the console only; in protocol mode nothing at all may
            // be printed.
            EXPECT_EQ(out, mode == 0 ? kNotFound : "");
            BookCandidate list[kMaxBookCandidates];
            EXPECT_EQ(findBookMoves(pos, list), c.candidates);
        }
    }
}

TEST_F(BookTest, DamagedFileKeepsRecordsBeforeTheDamage) {
    const std::string bytes = encode({{kStartKey, "e2e4", 1}, {kStartKey, "d2d4", 1}, {kStartKey, "g1f3", 2}});
    struct CutCase {
        // Bytes kept from the front of the 48; 0 stands for no cut, with three stray bytes added
        // at the end instead.
        std::size_t length;
        const char* listing;
    };
    // Records end at bytes 16, 32 and 48, so 33, 40 and 47 all leave two whole ones and 31 leaves
    // one. Shares are worked out again from what is left: without g1f3 the total falls from 4 to
    // 2, and e2e4 rises from 25% to 50%. At 40 the third key is complete but has no move.
    const std::vector<CutCase> cases = {
        {48, "Bookmoves: e2e4(25%) d2d4(25%) g1f3(50%) \n"},
        {47, "Bookmoves: e2e4(50%) d2d4(50%) \n"},
        {40, "Bookmoves: e2e4(50%) d2d4(50%) \n"},
        {33, "Bookmoves: e2e4(50%) d2d4(50%) \n"},
        {31, "Bookmoves: e2e4(100%) \n"},
        // Trailing bytes after complete records.
        {0, "Bookmoves: e2e4(25%) d2d4(25%) g1f3(50%) \n"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.length);
        openBytes(c.length ? bytes.substr(0, c.length) : bytes + "\x01\x02\x03");
        std::string out;
        const Move m = probe(&out);
        EXPECT_EQ(out, c.listing);
        EXPECT_NE(m, 0u);
    }
}

// A path that is no regular file is refused as a missing book is, without
// being opened: a device that reads zeros without end once kept the scan
// going (every key 0, below the position's), and opening a FIFO waited for a
// writer (the test holds one open, so that a reader that opened it anyway
// fails here instead of waiting).
TEST_F(BookTest, OnlyARegularFileIsABook) {
    const std::string good = writeFile(encode({{kStartKey, "e2e4", 1}}));
    const std::string fifo = (dir_ / "fifo.bin").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for both reading and writing does not wait for a peer, so the test
    // itself cannot hang here.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    fs::create_directories(dir_ / "folder.bin");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a directory", (dir_ / "folder.bin").string()},
        {"a device without end", "/dev/zero"},
        {"a FIFO", fifo},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        // A good book is opened first each time, so that a refused path which left the old book in
        // use would show up below as e2e4 instead of a miss.
        ASSERT_TRUE(openBookFile(good.c_str()));
        ASSERT_FALSE(openBookFile(path.c_str()));
        EXPECT_FALSE(bookAvailable());
        EXPECT_FALSE(openBookByName(path.c_str()));
        std::string out;
        EXPECT_EQ(probe(&out), 0u);
        EXPECT_EQ(out, kNotFound);
    }
    // Held until the loop is over, because the FIFO is the last case and needs its writer while it
    // is being tried.
    close(writer);
    // A regular file still is one, whatever its bytes.
    EXPECT_TRUE(openBookFile(good.c_str()));
    std::string out;
    EXPECT_EQ(moveString(probe(&out)), "e2e4");
}

// ---------------------------------------------------------------------------
// Where the position's records stand in the file.

TEST_F(BookTest, FindsTheFirstAndTheLastKeyOfTheFile) {
    // Keys spread over the whole unsigned range, the top ones with the high
    // bit set (compared as unsigned numbers).
    std::vector<Record> records;
    // Ascending as unsigned numbers, which the scan relies on. Compared as signed,
    // 0x8000000000000000 would fall below 1 and the later keys would be missed.
    const std::vector<HashKey> keys = {
        0x0000000000000001ULL, 0x00000000000000ffULL, 0x3000000000000000ULL, kStartKey,
        0x7fffffffffffffffULL, 0x8000000000000000ULL, 0xc000000000000000ULL, 0xfffffffffffffffeULL,
        0xffffffffffffffffULL};
    // One distinct move for each key, by index, so the listing shows whose records were found;
    // g1f3 is shared and gives every key a second record.
    const std::vector<std::string> moves = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "b1c3"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        records.push_back({keys[i], moves[i], 1});
        records.push_back({keys[i], "g1f3", 3});
    }
    openBytes(encode(records));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        // The lookup uses the position's key; the start position's moves are
        // the generated moves the records are matched against.
        ASSERT_TRUE(setPosition(kStartFen));
        // From here the key no longer belongs to the board, so it must be set after setPosition,
        // which would replace it.
        pos.key = keys[i];
        std::string out;
        const Move m = probe(&out);
        EXPECT_EQ(out, "Bookmoves: " + moves[i] + "(25%) g1f3(75%) \n");
        EXPECT_TRUE(moveString(m) == moves[i] || moveString(m) == "g1f3");
    }
}

TEST_F(BookTest, OpenBookReadsTorvoBookFromTheWorkingDirectory) {
    std::error_code ec;
    // The working directory belongs to the whole process, so it has to be put back for the tests
    // that follow.
    const fs::path saved = fs::current_path(ec);
    ASSERT_FALSE(ec);

    fs::create_directories(dir_ / "empty", ec);
    // An empty subdirectory guarantees that no book lies in the working directory for the failing
    // open.
    fs::current_path(dir_ / "empty", ec);
    ASSERT_FALSE(ec);
    EXPECT_FALSE(openBookByName(kBookFileName));
    std::string out;
    EXPECT_EQ(probe(&out), 0u);
    EXPECT_EQ(out, kNotFound);

    writeFile(encode({{kStartKey, "d2d4", 1}}));
    fs::current_path(dir_, ec);
    ASSERT_FALSE(ec);
    // The result is kept and checked only after the directory is restored, since a failed
    // assertion here would leave the test inside a directory that TearDown deletes.
    const bool opened = openBookByName(kBookFileName);
    fs::current_path(saved, ec);
    ASSERT_TRUE(opened);
    // Still the same file after leaving the directory: it stays open.
    EXPECT_EQ(moveString(probe(&out)), "d2d4");
    EXPECT_EQ(out, "Bookmoves: d2d4(100%) \n");
}

// ---------------------------------------------------------------------------
// Promotions and castling.

TEST_F(BookTest, PromotionRecordYieldsAllFourPromotions) {
    ASSERT_TRUE(setPosition("8/4P3/8/8/8/8/k7/4K3 w - - 0 1"));
    // Polyglot's promotion bits are not read: "e7e8q" and "e7e8" alike.
    for (const char* recorded : {"e7e8q", "e7e8"}) {
        SCOPED_TRACE(recorded);
        // The pawn's record counts once for each promotion: 4 * 3 + 4 = 16 in total, so each
        // promotion shows 300 / 16 = 18% and the king's move 400 / 16 = 25%.
        openBytes(encode({{pos.key, recorded, 3}, {pos.key, "e1d2", 4}}));
        BookCandidate list[kMaxBookCandidates];
        const int count = findBookMoves(pos, list);
        ASSERT_EQ(count, 5);
        std::set<int> promotions;
        // The pawn's record stands first in the file, so its four moves fill the first four
        // places, from e7 (52) to e8 (60). Their order among themselves is left open, hence the
        // set.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(moveFrom(list[i].move), 52);
            EXPECT_EQ(moveTo(list[i].move), 60);
            EXPECT_EQ(list[i].weight, 3);
            promotions.insert(movePromotion(list[i].move));
        }
        EXPECT_EQ(promotions, (std::set<int>{Knight, Bishop, Rook, Queen}));
        EXPECT_EQ(moveString(list[4].move), "e1d2");

        std::string out;
        const Move m = probe(&out);
        for (const char* text : {"e7e8q(18%) ", "e7e8r(18%) ", "e7e8b(18%) ", "e7e8n(18%) "})
            EXPECT_NE(out.find(text), std::string::npos) << out;
        // The expected ending is 11 characters long, so finding it at size - 11 means nothing
        // follows the king's move.
        EXPECT_EQ(out.rfind("e1d2(25%) \n"), out.size() - 11) << out;
        EXPECT_NE(m, 0u);
    }
}

TEST_F(BookTest, CastlingRecordedAsKingTakesRookMatchesCastling) {
    const char* italian = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    // The same board as the one above without White's rights, so the missing right alone must stop
    // both spellings from matching.
    const char* italianNoRights = "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w kq - 4 4";
    const char* bothSides = "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 0 1";
    const char* bothSidesBlack = "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1";
    // The queen on e2 gives check, so castling is not a legal move although the rights are there.
    const char* inCheck = "r3k2r/8/8/8/8/8/4q3/R3K2R w KQkq - 0 1";
    const char* rookOnE1 = "3k4/8/8/8/8/8/8/K3R3 w - - 0 1";
    struct CastleCase {
        const char* fen;
        const char* recorded;
        const char* matched;  // nullptr when nothing matches
        int piece;            // the matched move's piece
    };
    // Both spellings, king to the rook's square and king two squares aside, must end at the one
    // castling move the engine generates. The rook case guards the conversion: e1h1 may be read as
    // castling only when a king stands on e1.
    const std::vector<CastleCase> cases = {
        {italian, "e1h1", "e1g1", King},        {italian, "e1g1", "e1g1", King},
        {italianNoRights, "e1h1", nullptr, 0},  {italianNoRights, "e1g1", nullptr, 0},
        {kStartFen, "e1h1", nullptr, 0},  // f1 and g1 occupied
        {bothSides, "e1h1", "e1g1", King},      {bothSides, "e1a1", "e1c1", King},
        {bothSides, "e8h8", nullptr, 0},  // Black's record while White moves
        {bothSidesBlack, "e8h8", "e8g8", King}, {bothSidesBlack, "e8a8", "e8c8", King},
        {bothSidesBlack, "e8c8", "e8c8", King}, {inCheck, "e1h1", nullptr, 0},
        {rookOnE1, "e1h1", "e1h1", Rook},  // a rook's move keeps its squares
    };
    for (const CastleCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.recorded);
        ASSERT_TRUE(setPosition(c.fen));
        // The record takes the position's own key, so the lookup always reaches it and only the
        // matching of the move decides the outcome.
        openBytes(encode({{pos.key, c.recorded, 1}}));
        BookCandidate list[kMaxBookCandidates];
        const int count = findBookMoves(pos, list);
        if (!c.matched) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, 1);
        EXPECT_EQ(moveString(list[0].move), c.matched);
        // Rebuilding the whole move word checks the piece as well as the squares, which the text
        // of the move does not show.
        EXPECT_EQ(list[0].move, packMove(c.piece, moveFrom(list[0].move), moveTo(list[0].move)));
        std::string out;
        // A single candidate with weight 1 leaves the draw no choice, so the exact move can be
        // expected.
        EXPECT_EQ(probe(&out), list[0].move);
        EXPECT_EQ(out, std::string("Bookmoves: ") + c.matched + "(100%) \n");
    }
}

// ---------------------------------------------------------------------------
// Debian's published Polyglot book (package gnuchess-book), when installed.

class PublishedBookTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        // The base SetUp has to come first, as it sets the position and the directory that
        // TearDown removes. Skipping here keeps the test body from running, while TearDown still
        // does.
        if (!fs::exists(kDebianBook)) GTEST_SKIP() << kDebianBook << " is not installed";
        ASSERT_TRUE(openBookFile(kDebianBook));
    }
};

TEST_F(PublishedBookTest, StartPositionListsTheBookMovesInFileOrder) {
    ASSERT_EQ(pos.key, kStartKey);
    const std::vector<BookEntry> entries = readEntries(kDebianBook, kStartKey);
    ASSERT_FALSE(entries.empty());
    std::string out;
    const Move m = probe(&out);
    // Equal text means that the engine found every record of this key, in the same order, and
    // matched each one to a generated move.
    EXPECT_EQ(out, listingOf(entries));
    bool known = false;
    // An entry with weight 0 is listed but does not count as a valid draw.
    for (const BookEntry& e : entries) known = known || (e.move == moveString(m) && e.weight > 0);
    EXPECT_TRUE(known) << moveString(m);
}

TEST_F(PublishedBookTest, ItalianGameOffersCastlingAsKingTwoSquareMove) {
    // 1.e4 e5 2.Nf3 Nc6 3.Bc4 Bc5
    ASSERT_TRUE(setPosition("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"));
    std::vector<BookEntry> entries = readEntries(kDebianBook, pos.key);
    ASSERT_FALSE(entries.empty());
    bool recordedAsRookCapture = false;
    // The decoder returns the squares as stored, while the engine lists its own castling move, so
    // the expected text needs the king's two-square form. Only the name changes; weight and place
    // in the list stay.
    for (BookEntry& e : entries)
        if (e.move == "e1h1") {
            e.move = "e1g1";
            recordedAsRookCapture = true;
        }
    // Without such a record the comparison below could pass and show nothing about the conversion.
    EXPECT_TRUE(recordedAsRookCapture) << "the book should record castling as e1h1";
    std::string out;
    probe(&out);
    EXPECT_EQ(out, listingOf(entries));
    EXPECT_NE(out.find("e1g1("), std::string::npos) << out;
}

}  // namespace
