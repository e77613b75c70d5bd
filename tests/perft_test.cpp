// Perft: leaf counts and their statistics against published and reference
// figures, and the printed perft table.
//
// The expensive cases (tens of millions of leaves and more) belong to the
// suite PerftDeep; a quick run leaves them out with --gtest_filter=-*Deep*.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/castling.h"
#include "core/fen.h"
#include "core/position.h"
#include "frontend/output/perfttable.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/movelist.h"
#include "movegen/perft.h"
#include "tests/fixtures.h"

// The Chess960 perft suite's text (cmake/embed-file.cmake).
extern const unsigned char kChess960PerftSuite[];
// Length of the embedded text in bytes. chess960Lines() passes it on explicitly, so reading does
// not depend on a terminating zero after the array.
extern const std::size_t kChess960PerftSuite_size;

namespace {

// Level 0 of the move stack has to begin at entry 0 before referenceCount(depth, 0, ...) runs,
// because that function reads plyStart[0] as the start of its own list.
void prepareEngine() {
    initEngineTables();
    testStack.plyStart[0] = 0;
}

// The tables below fill this by position, so reordering the fields would silently move every
// figure to another column. Kiwipete's {48, 8, 0, 0, 0, 0, 2} reads as 48 moves, of which 8
// capture and 2 castle.
struct Counts {
    std::uint64_t nodes, captures, enPassant, checks, mates, promotions, castlings;
};

// ---------------------------------------------------------------------------
// Published perft statistics (nodes, captures, en passant, checks, mates,
// promotions, castlings) of the built-in positions 0, 1 and 2, depths 1 to 5,
// plus a hand-counted back-rank mate.

struct StatsTable {
    const char* name;
    int builtin;  // built-in entry, or -1 to use fen
    const char* fen;
    // The number of rows may differ from entry to entry: allCases() makes one case per row, so
    // BackRankMate yields a single case of depth 1.
    std::vector<Counts> byDepth;  // depth 1 first
};

// Names here and in kNodes end up in the same test suites and must stay distinct, since GoogleTest
// refuses duplicate parameter names. It also accepts just letters, digits and underscores in them.
const StatsTable kStats[] = {
    {"Start",
     0,
     nullptr,
     {{20, 0, 0, 0, 0, 0, 0},
      {400, 0, 0, 0, 0, 0, 0},
      {8902, 34, 0, 12, 0, 0, 0},
      {197281, 1576, 0, 469, 8, 0, 0},
      {4865609, 82719, 258, 27351, 347, 0, 0}}},
    {"Kiwipete",
     1,
     nullptr,
     {{48, 8, 0, 0, 0, 0, 2},
      {2039, 351, 1, 3, 0, 0, 91},
      {97862, 17102, 45, 993, 1, 0, 3162},
      {4085603, 757163, 1929, 25523, 43, 15172, 128013},
      {193690690, 35043416, 73365, 3309887, 30171, 8392, 4993637}}},
    {"RookPawnEnding",
     2,
     nullptr,
     {{14, 1, 0, 2, 0, 0, 0},
      {191, 14, 0, 10, 0, 0, 0},
      {2812, 209, 2, 267, 0, 0, 0},
      {43238, 3348, 123, 1680, 17, 0, 0},
      {674624, 52051, 1165, 52950, 0, 0, 0}}},
    // Rook a1 has 12 moves, the king 5; only Ra8 checks, and it mates.
    {"BackRankMate", -1, "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {{17, 0, 0, 1, 1, 0, 0}}},
};

// ---------------------------------------------------------------------------
// Node counts of tricky positions, depths 1 to 5. The first fifteen come from
// the project's perft suite, whose counts were computed with Debian's
// stockfish 15.1 ('go perft N'); the last two are well-known test positions,
// checked the same way.

struct NodesTable {
    const char* name;
    const char* fen;
    // nodes[0] is depth 1. All five must be given: a missing one would become 0 and be tested as
    // an expected count.
    std::uint64_t nodes[5];
};

const NodesTable kNodes[] = {
    {"IllegalEnPassantBlack", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", {18, 92, 1670, 10138, 185429}},
    {"EnPassantAfterDoubleStep", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", {13, 102, 1266, 10276, 135655}},
    {"ShortCastlingGivesCheck", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", {15, 66, 1198, 6399, 120330}},
    {"LongCastlingGivesCheck", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", {16, 71, 1286, 7418, 141077}},
    {"CastlingRightsLost", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", {26, 1141, 27826, 1274206, 31912360}},
    {"CastlingPrevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", {44, 1494, 50509, 1720476, 58773923}},
    {"PromoteOutOfCheck", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", {11, 133, 1442, 19174, 266199}},
    {"DiscoveredCheck", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", {29, 165, 5160, 31961, 1004658}},
    {"PromoteToGiveCheck", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", {9, 40, 472, 2661, 38983}},
    {"UnderpromoteToGiveCheck", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", {6, 27, 273, 1329, 18135}},
    {"SelfStalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", {2, 6, 13, 63, 382}},
    {"StalemateAndCheckmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", {10, 25, 268, 926, 10857}},
    {"StalemateAndCheckmateBlack", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", {37, 183, 6559, 23527, 811573}},
    {"KnightOnF2",
     "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
     {42, 1352, 53392, 1761505, 70202861}},
    {"EarlyKnightOnA6", "r1bqkbnr/pppppppp/n7/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 2 2", {20, 380, 8527, 181586, 4523356}},
    {"PromotionsEverywhere",
     "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     {6, 264, 9467, 422333, 15833292}},
    {"PawnOnD7", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487, 89941194}},
};

// Cases above this many leaves go to PerftDeep.
constexpr std::uint64_t kQuickLeafLimit = 5000000;

// One position at one depth. A builtin of 0 or more selects the position and fen is then ignored.
// The case holds only a pointer to the FEN, so the text must outlive it: it is either a string
// literal or part of the static list in chess960Lines().
struct PerftCase {
    std::string name;
    int builtin;
    const char* fen;
    int depth;
    Counts expected;
    bool allColumns;  // false: only the node count is known
    // Last and defaulted, so that the initializers in allCases() can leave it out.
    bool chess960 = false;
};

// Flattens both tables into one case per position and depth. Index i stands for depth i + 1, so
// byDepth[0] of Start becomes "Start_depth1".
std::vector<PerftCase> allCases() {
    std::vector<PerftCase> cases;
    for (const StatsTable& t : kStats)
        for (size_t i = 0; i < t.byDepth.size(); ++i)
            cases.push_back({std::string(t.name) + "_depth" + std::to_string(i + 1), t.builtin, t.fen, int(i + 1),
                             t.byDepth[i], true});
    // The zeros after the node count are placeholders. They are not compared, because allColumns
    // is false for these cases.
    for (const NodesTable& t : kNodes)
        for (int i = 0; i < 5; ++i)
            cases.push_back({std::string(t.name) + "_depth" + std::to_string(i + 1),
                             -1,
                             t.fen,
                             i + 1,
                             {t.nodes[i], 0, 0, 0, 0, 0, 0},
                             false});
    return cases;
}

// Called once with false and once with true, it splits allCases() so that each case lands in
// exactly one of the two suites.
std::vector<PerftCase> casesBySize(bool deep) {
    std::vector<PerftCase> selected;
    // A count equal to the limit would still be quick. Start_depth5 with 4865609 leaves stays in
    // Perft, while CastlingRightsLost_depth5 with 31912360 goes to PerftDeep.
    for (const PerftCase& c : allCases())
        if ((c.expected.nodes > kQuickLeafLimit) == deep) selected.push_back(c);
    return selected;
}

std::string caseName(const testing::TestParamInfo<PerftCase>& info) { return info.param.name; }

// GoogleTest finds this by argument lookup when it prints a parameter. Without it, a failing case
// would be shown as a dump of the struct's bytes.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.name; }

// A failed ASSERT returns from this function at once, so a position that could not be set up is
// not counted.
void runCase(const PerftCase& c) {
    if (c.builtin >= 0)
        ASSERT_TRUE(setBuiltinPosition(c.builtin));
    else
        ASSERT_TRUE(setPosition(c.fen, c.chess960)) << c.fen;
    // Copied byte by byte, padding included, because the comparison at the end is bytewise as
    // well. A plain assignment need not carry the padding over and could report a difference that
    // isn't one.
    Position before;
    std::memcpy(&before, &pos, sizeof pos);

    PerftCounters got{};
    perftCount(pos, c.depth, got);

    EXPECT_EQ(c.expected.nodes, got.nodes) << "nodes";
    // For cases with a node count only, the other columns of expected hold zeros and would fail
    // against correct counts.
    if (c.allColumns) {
        EXPECT_EQ(c.expected.captures, got.captures) << "captures";
        EXPECT_EQ(c.expected.enPassant, got.enPassant) << "en passant captures";
        EXPECT_EQ(c.expected.checks, got.checks) << "checks";
        EXPECT_EQ(c.expected.mates, got.mates) << "mates";
        EXPECT_EQ(c.expected.promotions, got.promotions) << "promotions";
        EXPECT_EQ(c.expected.castlings, got.castlings) << "castlings";
    }
    // Counting works on the live position, so each move made on the way has to be taken back
    // completely. A field left changed shows up here even when all the counts are right.
    EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos)) << "the position changed";
}

// Shared by the published cases and the Chess960 suite, which are told apart by the instantiation
// prefix, as in "Published/Perft.Counts/Start_depth1".
class Perft : public testing::TestWithParam<PerftCase> {
  protected:
    void SetUp() override { prepareEngine(); }
};

// Tens of millions of leaves and more: seconds natively, far longer under sanitizers.
class PerftDeep : public testing::TestWithParam<PerftCase> {
  protected:
    void SetUp() override { prepareEngine(); }
};

TEST_P(Perft, Counts) { runCase(GetParam()); }
TEST_P(PerftDeep, Counts) { runCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Published, Perft, testing::ValuesIn(casesBySize(false)), caseName);
// The suite's name is what the filter -*Deep* matches, so renaming it would bring the expensive
// cases into quick runs. ValuesIn copies the vector, which is why a temporary will do.
INSTANTIATE_TEST_SUITE_P(Published, PerftDeep, testing::ValuesIn(casesBySize(true)), caseName);

// ---------------------------------------------------------------------------
// The Chess960 suite (tests/data/chess960-perft.txt, built into the program):
// lines "FEN ; counts at depths 1, 2, ...", read as Chess960 positions. The
// counts to depth 4 run in every build, the deeper ones in PerftDeep.

constexpr int kChess960QuickDepth = 4;

// One usable line of the suite. The number of counts may vary, and each becomes a case of its own.
struct Chess960Line {
    std::string fen;
    std::vector<std::uint64_t> nodes;  // depth 1 first
};

// The returned reference is to a static that is not changed after it is built. That keeps the
// c_str() pointers taken from it valid for the whole run.
const std::vector<Chess960Line>& chess960Lines() {
    // Read once: the cases point into the FEN texts.
    static const std::vector<Chess960Line> lines = [] {
        std::vector<Chess960Line> read;
        std::istringstream text(
            std::string(reinterpret_cast<const char*>(kChess960PerftSuite), kChess960PerftSuite_size));
        for (std::string line; std::getline(text, line);) {
            const std::size_t semicolon = line.find(';');
            // Blank lines, lines starting with '#' and lines without a semicolon are skipped. They
            // do not advance the numbers in the case names either.
            if (line.empty() || line[0] == '#' || semicolon == std::string::npos) continue;
            // The FEN is everything before the semicolon, including a space in front of it.
            Chess960Line entry{line.substr(0, semicolon), {}};
            std::istringstream counts(line.substr(semicolon + 1));
            // Reading stops at the first thing that is not a number. A line ending in "; 20 400
            // 8902" gives depths 1, 2 and 3, and one with no number after the semicolon gives no
            // cases.
            for (std::uint64_t n; counts >> n;) entry.nodes.push_back(n);
            read.push_back(entry);
        }
        return read;
    }();
    return lines;
}

// Here the split goes by depth, not by leaf count as in casesBySize(): a line with six counts
// gives depths 1 to 4 to the quick suite and 5 and 6 to the deep one.
std::vector<PerftCase> chess960Cases(bool deep) {
    std::vector<PerftCase> cases;
    // This must stay a reference. The cases keep pointers into these strings, and those of a local
    // copy would dangle once the function returns.
    const std::vector<Chess960Line>& lines = chess960Lines();
    for (std::size_t n = 0; n < lines.size(); ++n)
        for (std::size_t i = 0; i < lines[n].nodes.size(); ++i) {
            const int depth = int(i + 1);
            if ((depth > kChess960QuickDepth) != deep) continue;
            // Numbered from 1 over the lines kept, so "Line3_depth2" is the third usable line of
            // the text, not necessarily its third line.
            cases.push_back({"Line" + std::to_string(n + 1) + "_depth" + std::to_string(depth),
                             -1,
                             lines[n].fen.c_str(),
                             depth,
                             {lines[n].nodes[i], 0, 0, 0, 0, 0, 0},
                             false,
                             true});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Chess960, Perft, testing::ValuesIn(chess960Cases(false)), caseName);
INSTANTIATE_TEST_SUITE_P(Chess960, PerftDeep, testing::ValuesIn(chess960Cases(true)), caseName);

// If the text were empty or misread, the cases would simply be absent and nothing else here would
// fail. The floor is 30 * 4 = 120 quick cases, as many as 30 lines with all four quick depths
// give, and 30 deep ones.
TEST(Chess960Suite, HasItsPositions) {
    EXPECT_GE(chess960Cases(false).size(), std::size_t(30 * kChess960QuickDepth));
    EXPECT_GE(chess960Cases(true).size(), std::size_t(30));
}

// ---------------------------------------------------------------------------
// The last ply is counted mostly without making its moves. Every column must
// equal a count that makes every last move and lets make move decide legality,
// checks and mates, in positions where the shortcut has its own edges.

void referenceCount(int depth, int p, PerftCounters& c) {
    // The end is fixed before any move is made. Deeper calls generate for level p + 1, which
    // starts where this list ends, so they leave the entries still to be visited here alone.
    const int start = testStack.plyStart[p], end = start + generateTestMoves(p);
    for (int i = start; i < end; ++i) {
        const Move m = testStack.moves[i].move;
        // A refused move is skipped together with the undo() below, which must run only for moves
        // that were really made.
        if (!play(m)) continue;
        if (depth > 1) {
            referenceCount(depth - 1, p + 1, c);
        } else {
            // Only the last move of a line is classified; captures or checks earlier in the line
            // add nothing. One move can count in several columns: an en passant capture is also a
            // capture, and a capturing promotion raises both of those.
            ++c.nodes;
            if (moveCaptured(m)) ++c.captures;
            if (moveCaptured(m) == EnPassantPawn) ++c.enPassant;
            // The move has been made, so inCheck now speaks of the opponent, who is to move.
            if (pos.inCheck) ++c.checks;
            // Requiring the check keeps stalemates out: there the opponent has no legal move
            // either, but is not in check.
            if (pos.inCheck && countLegalMoves(pos, 1) == 0) ++c.mates;
            if (movePromotion(m)) ++c.promotions;
            if (isCastlingMove(m)) ++c.castlings;
        }
        undo();
    }
}

struct ShortcutEdge {
    const char* name;
    const char* fen;
};

// The names double as keys for PositionsHaveTheirMoves and as test names. Some edges are easy to
// miss: in EnPassantUncoversBishop the line from h1 to a8 opens because the captured pawn leaves
// d5, not because of the square the capturer reaches. In EnPassantExposesOwnKing both pawns leave
// the fifth rank at once, so the h5 rook would attack the king on a5 and the capture is illegal.
const ShortcutEdge kShortcutEdges[] = {
    {"KnightUncoversRook", "4k3/8/8/8/4N3/8/8/4R1K1 w - - 0 1"},
    {"KnightUncoversRookBlack", "4r1k1/8/8/4n3/8/8/8/4K3 b - - 0 1"},
    {"PawnPushUncoversBishop", "8/7k/8/8/8/3P4/8/1B2K3 w - - 0 1"},
    {"KingUncoversRook", "4k3/8/8/8/4K3/8/8/4R3 w - - 0 1"},
    {"EnPassantUncoversRook", "8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1"},
    {"EnPassantUncoversBishop", "k7/8/8/3pP3/8/8/8/4K2B w - d6 0 1"},
    {"EnPassantChecksDirectly", "8/4k3/8/3pP3/8/8/8/4K3 w - d6 0 1"},
    {"EnPassantExposesOwnKing", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1"},
    {"ShortCastlingChecks", "5k2/8/8/8/8/8/8/4K2R w K - 0 1"},
    {"LongCastlingChecks", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1"},
    {"BlackCastlingChecks", "4k2r/8/8/8/8/8/8/5K2 b k - 0 1"},
    {"PromotionChecksAlongRank", "3k4/1P6/8/8/8/8/8/4K3 w - - 0 1"},
    {"PromotionChecksThroughVacatedSquare", "8/1P6/1k6/8/8/8/8/4K3 w - - 0 1"},
    {"CapturePromotionChecks", "r2k4/1P6/8/8/8/8/8/4K3 w - - 0 1"},
    {"PinnedRookAndBishop", "4k3/4r3/8/b7/8/8/3NR3/4K3 w - - 0 1"},
    {"KingInCheckAlongRank", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1"},
    {"BackRankMate", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"},
    {"SmotheredMate", "6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1"},
    {"DoubleCheckMate", "3qkb2/3p1p2/8/8/4N3/8/8/4R1K1 w - - 0 1"},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"PromotionsEverywhere", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
};

void PrintTo(const ShortcutEdge& e, std::ostream* os) { *os << e.name << " " << e.fen; }

class PerftShortcut : public testing::TestWithParam<ShortcutEdge> {
  protected:
    void SetUp() override { prepareEngine(); }
};

// Depth 1 applies the count to the listed position itself. Depths 2 and 3 reach the last ply after
// one or two moves, so replies and follow-up positions are compared too.
TEST_P(PerftShortcut, EqualsMakingEveryLastMove) {
    ASSERT_TRUE(setPosition(GetParam().fen));
    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        PerftCounters want{}, got{};
        // The reference takes back every move it makes, so perftCount starts from the same
        // position.
        referenceCount(depth, 0, want);
        perftCount(pos, depth, got);
        EXPECT_EQ(want.nodes, got.nodes) << "nodes";
        EXPECT_EQ(want.captures, got.captures) << "captures";
        EXPECT_EQ(want.enPassant, got.enPassant) << "en passant captures";
        EXPECT_EQ(want.checks, got.checks) << "checks";
        EXPECT_EQ(want.mates, got.mates) << "mates";
        EXPECT_EQ(want.promotions, got.promotions) << "promotions";
        EXPECT_EQ(want.castlings, got.castlings) << "castlings";
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, PerftShortcut, testing::ValuesIn(kShortcutEdges),
                         [](const testing::TestParamInfo<ShortcutEdge>& info) { return std::string(info.param.name); });

// The positions above really do test the edges: at depth 1 each of them has
// the kind of last move its name promises.
TEST(PerftShortcutEdges, PositionsHaveTheirMoves) {
    // A plain TEST has no fixture to do this, and the test may be run on its own.
    prepareEngine();
    struct Expect {
        const char* name;
        // A pointer to member lets each row name the counter it wants, so one loop serves both the
        // check and the mate rows.
        std::uint64_t PerftCounters::*column;
    };
    const Expect expects[] = {
        {"KnightUncoversRook", &PerftCounters::checks},
        {"KnightUncoversRookBlack", &PerftCounters::checks},
        {"PawnPushUncoversBishop", &PerftCounters::checks},
        {"KingUncoversRook", &PerftCounters::checks},
        {"EnPassantUncoversRook", &PerftCounters::checks},
        {"EnPassantUncoversBishop", &PerftCounters::checks},
        {"EnPassantChecksDirectly", &PerftCounters::checks},
        {"ShortCastlingChecks", &PerftCounters::checks},
        {"LongCastlingChecks", &PerftCounters::checks},
        {"BlackCastlingChecks", &PerftCounters::checks},
        {"PromotionChecksAlongRank", &PerftCounters::checks},
        {"PromotionChecksThroughVacatedSquare", &PerftCounters::checks},
        {"CapturePromotionChecks", &PerftCounters::checks},
        {"BackRankMate", &PerftCounters::mates},
        {"SmotheredMate", &PerftCounters::mates},
        {"DoubleCheckMate", &PerftCounters::mates},
    };
    for (const Expect& e : expects) {
        const ShortcutEdge* edge = nullptr;
        // Converted to std::string because comparing two const char* would compare addresses, not
        // text.
        for (const ShortcutEdge& candidate : kShortcutEdges)
            if (std::string(candidate.name) == e.name) edge = &candidate;
        // A name that no longer matches an entry of kShortcutEdges leaves the pointer null, and
        // the test stops here before using it.
        ASSERT_NE(nullptr, edge) << e.name;
        ASSERT_TRUE(setPosition(edge->fen)) << edge->fen;
        PerftCounters c{};
        // Counted by the reference and not by perftCount, so that the shortcut under test does not
        // vouch for its own test positions.
        referenceCount(1, 0, c);
        EXPECT_GT(c.*(e.column), 0u) << e.name;
    }
}

// ---------------------------------------------------------------------------
// The printed table.

class PerftTable : public testing::Test {
  protected:
    void SetUp() override { prepareEngine(); }
};

// This also sets the width of the rows: it is 78 characters long, and expectTable() requires the
// same of every line of figures.
const char* const kHeader = "Jug     Nodos  Capturas  Al-paso  Jaques  Mates  Promoc.  Enroques  Tiempo(cs)";

// The newline that ends the text does not add an empty last line: "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Accepts spaces followed by digits up to the very end: "   12" passes, while "1 2" and "12 " do
// not.
bool isRightAlignedNumber(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    // An empty field or one of spaces alone holds no number.
    if (i == field.size()) return false;
    for (; i < field.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    return true;
}

// Prints the table of the current position and checks it against the rows
// (without their time column), then checks the time column and the speed line.
void expectTable(const std::vector<std::string>& rows) {
    Position before;
    std::memcpy(&before, &pos, sizeof pos);
    // No assertion stands between here and the fetch of the text, so the function cannot return
    // early with stdout still captured.
    testing::internal::CaptureStdout();
    printPerftTable(pos);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos)) << "the position changed";

    // Has to come before back(), which is undefined on an empty string.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ('\n', out.back());
    std::vector<std::string> lines = linesOf(out);
    // Two more than the rows, for the header and the speed line. It is an ASSERT because the
    // indexing below relies on the count.
    ASSERT_EQ(rows.size() + 2, lines.size()) << out;
    EXPECT_EQ(kHeader, lines[0]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = lines[i + 1];
        SCOPED_TRACE(line);
        // The numbers end under the last letter of their titles: same length as the header.
        ASSERT_EQ(std::strlen(kHeader), line.size());
        // Compares just the part in front of the time, which differs from run to run.
        EXPECT_EQ(rows[i], line.substr(0, rows[i].size()));
        std::string time = line.substr(rows[i].size());
        // The expected rows are 66 characters long and the header 78, which leaves 12: two
        // separating spaces and the ten of "Tiempo(cs)".
        EXPECT_EQ(12u, time.size());
        EXPECT_TRUE(isRightAlignedNumber(time)) << "time column \"" << time << "\"";
    }
    const std::string& speed = lines.back();
    // The shortest valid line has 5 characters of "nps: ", one digit and the K, 7 in all. The
    // substr calls below depend on this length.
    ASSERT_GE(speed.size(), 7u) << speed;
    EXPECT_EQ("nps: ", speed.substr(0, 5));
    EXPECT_EQ('K', speed.back());
    // Drops the five characters in front and the K at the end: "nps: 1234K" has 10 characters, so
    // 4 are taken from index 5, giving "1234".
    std::string number = speed.substr(5, speed.size() - 6);
    EXPECT_FALSE(number.empty());
    for (char ch : number) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch))) << speed;
}

// The same figures as Start in kStats, here checked for their layout as well.
TEST_F(PerftTable, StartPositionRows) {
    ASSERT_TRUE(setBuiltinPosition(0));
    expectTable({
        "  1        20         0        0       0      0        0         0",
        "  2       400         0        0       0      0        0         0",
        "  3      8902        34        0      12      0        0         0",
        "  4    197281      1576        0     469      8        0         0",
        "  5   4865609     82719      258   27351    347        0         0",
    });
}

// All five depths are printed even when there is nothing to count. The Mates column stays 0 for
// the mated side too, because a mate is counted for the last move of a line and no move is made
// here.
TEST_F(PerftTable, NoLegalMovePrintsRowsOfZeros) {
    const char* fens[] = {
        // Checkmated (fool's mate).
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
        // Stalemated.
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setPosition(fen));
        expectTable({
            "  1         0         0        0       0      0        0         0",
            "  2         0         0        0       0      0        0         0",
            "  3         0         0        0       0      0        0         0",
            "  4         0         0        0       0      0        0         0",
            "  5         0         0        0       0      0        0         0",
        });
    }
}

}  // namespace
