// Move ordering: the scores the search gives a generated list by kind of
// move, history and killers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/ordering.h"
#include "tests/fixtures.h"
#include "tests/movelists.h"

namespace {

// Loads positions from FEN, plants history values and killer moves in the shared testOrder, and
// checks the score each generated move receives. A test sets the position first, then the history
// or killers, and then calls generated or entryFor, because the scores are computed while the list
// is built. The global pos, testStack and testOrder carry all the state. The inherited SetUp
// clears testOrder between tests, so a test that loops over several cases must clear it itself.
// The fixture's own setUp, which differs from gtest's SetUp in case alone, just loads a position.
class MoveOrdering : public MoveListTest {
  protected:
    static void setUp(const char* fen) { ASSERT_TRUE(setPosition(fen)) << fen; }
};

// ---------------------------------------------------------------------------
// Ordering scores.

TEST_F(MoveOrdering, PromotionPushesThenPromotionCaptures) {
    // White has three king moves, four promotions by pushing to a8 and four by taking the knight
    // on b8, which makes the 11 entries checked below.
    setUp("1n5k/P7/8/8/8/8/8/K7 w - - 0 1");
    // The two histories differ so that a mix-up of target squares would show: the push to a8 must
    // gain 7 and the capture on b8 must gain 5.
    testOrder.history[squareOf("a7")][squareOf("a8")] = 7;
    testOrder.history[squareOf("a7")][squareOf("b8")] = 5;
    std::vector<Entry> list = generated(false);
    ASSERT_EQ(11u, list.size());
    struct Expected {
        const char* text;
        int score;
    };
    // The order is part of the expectation: king moves, then pushes, then captures, each promotion
    // group running queen, rook, bishop, knight. The capturing queen promotion scores 1600000 + 19
    // + 5 = 1600024, where 19 is pawn takes knight (2 * 10 - 1) and 5 is the history.
    // Underpromotions get small negative scores that ignore both the history and the captured
    // piece.
    const Expected expected[] = {
        {"a1b1", 0},   {"a1a2", 0},        {"a1b2", 0},   {"a7a8q", 600007}, {"a7a8r", -4}, {"a7a8b", -3},
        {"a7a8n", -2}, {"a7b8q", 1600024}, {"a7b8r", -4}, {"a7b8b", -3},     {"a7b8n", -2},
    };
    // The size assertion above keeps this index inside the expected array.
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(expected[i].text, list[i].text) << i;
        EXPECT_EQ(expected[i].score, list[i].score) << expected[i].text;
    }
    // Entry 7 is a7b8q. Squares count from a1 = 0 along the ranks, so a7 is 0 + 8 * 6 = 48 and b8
    // is 1 + 8 * 7 = 57. The captured knight and the promotion piece are both part of the move
    // word.
    EXPECT_EQ(packMove(Pawn, 48, 57, Knight, Queen), list[7].move);
}

TEST_F(MoveOrdering, ScoresByKindOfMove) {
    struct Case {
        const char* what;
        const char* fen;
        const char* move;
        int history;  // historyScore of the move's squares
        int score;
    };
    // With pawn to king numbered 1 to 6, the ordinary captures here score 1000000 + 10 * victim -
    // attacker + history: rook takes bishop gives 30 - 4 = 26. When an enemy pawn guards the
    // target and the victim is worth clearly less, the score drops to -10 * attacker without
    // history, so queen takes guarded rook is -50. Rook takes guarded knight keeps its 1000016,
    // and a king is not demoted even on a guarded pawn.
    const Case cases[] = {
        {"quiet knight move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 77, 77},
        {"double step", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", -12, -12},
        {"castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 11, 11},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 3, 1000012},
        {"black en passant", "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", 0, 1000009},
        {"pawn takes pawn-guarded pawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, 1000009},
        {"pawn takes queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 2, 1000051},
        {"knight takes guarded pawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0, -20},
        {"knight takes guarded bishop", "4k3/8/2p5/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0, 1000028},
        {"bishop takes guarded pawn", "4k3/8/2p5/3p4/8/8/6B1/4K3 w - - 0 1", "g2d5", 0, -30},
        {"bishop takes guarded knight", "4k3/8/2p5/3n4/8/8/6B1/4K3 w - - 0 1", "g2d5", 0, 1000017},
        {"rook takes guarded pawn", "4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, -40},
        {"rook takes guarded knight", "4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, 1000016},
        {"rook takes guarded bishop", "4k3/8/2p5/3b4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, 1000026},
        {"queen takes guarded pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, -50},
        {"demoted capture ignores history", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 9, -50},
        {"queen takes undefended pawn", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, 1000005},
        {"history adds to captures", "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 4, 1000009},
        {"queen takes guarded knight", "4k3/8/2p5/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, -50},
        {"queen takes guarded rook", "4k3/8/2p5/3r4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, -50},
        {"queen takes guarded queen", "4k3/8/2p5/3q4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, 1000045},
        {"guard by the mover's own pawn", "4k3/8/8/3p4/4P3/8/8/3QK3 w - - 0 1", "d1d5", 0, 1000005},
        {"enemy pawn behind does not guard", "4k3/8/8/3p4/2p5/8/8/3QK3 w - - 0 1", "d1d5", 0, 1000005},
        {"king takes guarded pawn", "4k3/8/2p5/3p4/4K3/8/8/8 w - - 0 1", "e4d5", 0, 1000004},
        {"black queen takes guarded pawn", "3qk3/8/8/3P4/2P5/8/8/4K3 b - - 0 1", "d8d5", 0, -50},
        {"black queen, pawn in front guards nothing", "3qk3/8/2P5/3P4/8/8/8/4K3 b - - 0 1", "d8d5", 0, 1000005},
        {"black knight takes guarded pawn", "4k3/8/8/5n2/3P4/2P5/8/4K3 b - - 0 1", "f5d4", 0, -20},
        {"queen promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8q", 21, 600021},
        {"rook promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8r", 21, -4},
        {"bishop promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8b", 21, -3},
        {"knight promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8n", 21, -2},
        {"black queen promotion with capture", "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1q", 1, 1600040},
        {"black knight promotion with capture", "4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1n", 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen + " " + c.move);
        setUp(c.fen);
        // The cases share one test, so the history planted by the previous case has to go before
        // this one is scored.
        testOrder = MoveOrder{};
        Move m = 0;
        // This first pass serves to turn the move text into its packed word. Its scores are
        // dropped, because the history can be planted once the from and to squares are known.
        for (const Entry& e : generated(false))
            if (e.text == c.move) m = e.move;
        // Zero means the text matched nothing. Stopping here keeps the history write below from
        // using squares taken from an empty move.
        ASSERT_NE(0u, m);
        testOrder.history[moveFrom(m)][moveTo(m)] = c.history;
        // entryFor generates and scores the list again, so this score includes the history just
        // written.
        EXPECT_EQ(c.score, entryFor(c.move).score);
    }
}

TEST_F(MoveOrdering, KillersOverrideScores) {
    struct Case {
        const char* what;
        const char* fen;
        const char* move;
        Move killer0, killer1;
        int score;
    };
    // The squares are g1 = 6, f3 = 5 + 16 = 21, b1 = 1 and c3 = 2 + 16 = 18.
    const Move g1f3 = packMove(Knight, 6, 21), b1c3 = packMove(Knight, 1, 18);
    // Queen d1 (3) to d5 (35), with the captured pawn in the word. The case that leaves the pawn
    // out keeps its plain capture score, so a killer has to match the whole word and not just its
    // squares.
    const Move queenTakesPawn = packMove(Queen, 3, 35, Pawn);
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* capture = "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1";
    const char* guarded = "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1";
    // A killer match replaces the whole score, even that of a demoted capture or an
    // underpromotion. A move stored in both slots gets 700000, the secondary value, so the
    // secondary slot decides when both match. A 0 leaves a slot empty.
    const Case cases[] = {
        {"primary killer", start, "g1f3", g1f3, b1c3, 700001},
        {"secondary killer", start, "b1c3", g1f3, b1c3, 700000},
        {"neither killer", start, "g1h3", g1f3, b1c3, 0},
        {"move equal to both killers", start, "g1f3", g1f3, g1f3, 700000},
        {"killer capture", capture, "d1d5", queenTakesPawn, 0, 700001},
        {"killer demoted capture", guarded, "d1d5", 0, queenTakesPawn, 700000},
        {"killer word without the captured field", capture, "d1d5", packMove(Queen, 3, 35), 0, 1000005},
        {"killer promotion", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "e7e8n", packMove(Pawn, 52, 60, 0, Knight), 0, 700001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUp(c.fen);
        testOrder = MoveOrder{};
        // The killers of the ply whose list is scored count.
        testStack.plyStart[3] = 0;
        // Ply 3 is used instead of 0 so that scoring which read the killers of a fixed ply would
        // fail. SetUp prepares the start of level 0 alone, which is why level 3 gets its own start
        // above.
        testOrder.killers[3][0] = c.killer0;
        testOrder.killers[3][1] = c.killer1;
        testOrder.killers[0][0] = packMove(Knight, 6, 23);  // g1h3 at another ply: ignored
        // Without this flag a move missing from the list would let the case pass with no score
        // compared.
        bool found = false;
        for (const Entry& e : generated(false, 3))
            if (e.text == c.move) {
                found = true;
                EXPECT_EQ(c.score, e.score);
            }
        EXPECT_TRUE(found) << c.move;
    }
}

TEST_F(MoveOrdering, KillersOfOtherPliesAreIgnored) {
    ASSERT_TRUE(setBuiltinPosition(0));
    // Ply 2 is scored while its neighbours 1 and 3 hold g1f3, one in each slot. An index off by
    // one ply would give that move a killer score instead of 0.
    testStack.plyStart[2] = 0;
    testOrder.killers[1][0] = packMove(Knight, 6, 21);
    testOrder.killers[3][1] = packMove(Knight, 6, 21);
    for (const Entry& e : generated(false, 2)) EXPECT_EQ(0, e.score) << e.text;
}

// However long an analysis runs, history scores stay below kHistoryLimit: the
// table is halved before one would pass it, keeping the order between moves,
// and the ordering scores built on them cannot overflow.
TEST_F(MoveOrdering, HistoryScoresAreHalvedBeforeTheyOverflow) {
    testOrder.history[12][28] = kHistoryLimit - 10;  // e2e4
    testOrder.history[6][21] = kHistoryLimit / 2;    // g1f3
    testOrder.history[1][18] = 7;                    // b1c3
    // The sum lands exactly on the limit, which is still allowed, so nothing is halved and g1f3
    // keeps its value.
    raiseHistory(testOrder, 12, 28, 10);
    EXPECT_EQ(testOrder.history[12][28], kHistoryLimit);
    EXPECT_EQ(testOrder.history[6][21], kHistoryLimit / 2);
    // One more point would pass the limit, so the whole table is halved first and the reward is
    // added afterwards. That gives kHistoryLimit / 2 + 1 for e2e4, while b1c3 goes from 7 to 3 by
    // integer division.
    raiseHistory(testOrder, 12, 28, 1);
    EXPECT_EQ(testOrder.history[12][28], kHistoryLimit / 2 + 1);
    EXPECT_EQ(testOrder.history[6][21], kHistoryLimit / 4);
    EXPECT_EQ(testOrder.history[1][18], 3);
    // A day of the deepest rewards on one move.
    for (int i = 0; i < 20000000; ++i) raiseHistory(testOrder, 12, 28, kMaxPly + 1);
    EXPECT_LE(testOrder.history[12][28], kHistoryLimit);
    EXPECT_GT(testOrder.history[12][28], testOrder.history[6][21]);

    ASSERT_TRUE(setBuiltinPosition(0));
    // With e2e4 at the limit and the other entries below it, the quiet move must come out on top
    // with its history as its exact score.
    testOrder.history[12][28] = kHistoryLimit;
    int best = 0;
    const std::vector<Entry> list = generated(false);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].score > list[best].score) best = int(i);
    EXPECT_EQ(list[best].move, packMove(Pawn, 12, 28));
    EXPECT_EQ(list[best].score, kHistoryLimit);
}

}  // namespace
