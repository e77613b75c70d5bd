#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "core/attacks.h"
#include "core/fen.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/engineturn.h"
#include "frontend/game.h"
#include "frontend/mode.h"
#include "frontend/timecontrol.h"
#include "frontend/usermove.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/state.h"
#include "search/thinkoutput.h"
#include "search/tt.h"
#include "tests/fixtures.h"

namespace {

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initEngineTables(); }

    void SetUp() override {
        limits = SearchLimits{3600000, 64, SearchKind::Move, ThinkingOutput::Protocol, false, 0, 0};
        searchLimits = limits;  // for the tests that call alphaBeta without think
        std::memset(&search, 0, sizeof search);
    }

    // A position with a fresh transposition table.
    static void load(const char* fen) {
        ASSERT_TRUE(setPosition(fen));
        resizeHashTable(kDefaultHashBuckets);
    }

    int thinkQuietly() {
        testing::internal::CaptureStdout();
        int score = think(limits);
        testing::internal::GetCapturedStdout();
        return score;
    }

    SearchLimits limits;

    static bool play(const char* text) {
        Move m = parseUserMove(text);
        return m != 0 && makeMove(m);
    }
};

TEST_F(SearchTest, MateInOneScores9999AndMates) {
    load("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
    limits.maxDepth = 6;
    EXPECT_EQ(thinkQuietly(), 9999);
    ASSERT_NE(search.bestMove, 0u);
    ASSERT_TRUE(makeMove(search.bestMove));
    EXPECT_TRUE(pos.inCheck);
    EXPECT_EQ(countLegalMoves(0), 0);
    // The loop ends after the iteration that found the mate.
    EXPECT_EQ(search.depthReached, 1);
}

TEST_F(SearchTest, StalemateRootLeavesNoMoveAndScoresZero) {
    load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    limits.maxDepth = 4;
    EXPECT_EQ(thinkQuietly(), 0);
    EXPECT_EQ(search.bestMove, 0u);
}

TEST_F(SearchTest, CheckmatedRootScoresMinusTenThousand) {
    load("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    limits.maxDepth = 3;
    EXPECT_EQ(thinkQuietly(), -10000);
    EXPECT_EQ(search.bestMove, 0u);
}

TEST_F(SearchTest, RepetitionIsADrawBelowTheRootOnly) {
    load(builtinPositions[0]);
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(play(m));
    search.ply = 1;
    EXPECT_EQ(alphaBeta(-300, 300, 4, true), 0);
    EXPECT_EQ(search.nodes, 0u);
    search.ply = 0;
    alphaBeta(-300, 300, 2, true);
    EXPECT_GT(search.nodes, 0u);
    EXPECT_NE(search.pvLength[0], 0);
}

TEST_F(SearchTest, BareMinorPieceIsADrawAtOnce) {
    struct Case {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"8/8/8/4k3/8/8/3BK3/8 w - - 0 1", true},
        {"8/8/8/4k3/8/8/3NK3/8 b - - 0 1", true},
        {"8/8/8/4k3/8/8/4K3/8 w - - 0 1", true},
        {"8/8/8/4k3/8/8/3RK3/8 w - - 0 1", false},
    };
    for (const Case& c : cases) {
        load(c.fen);
        std::memset(&search, 0, sizeof search);
        int score = alphaBeta(-10000, 10000, 4, true);
        if (c.drawn) {
            EXPECT_EQ(score, 0) << c.fen;
            EXPECT_EQ(search.nodes, 0u) << c.fen;
        } else {
            EXPECT_GT(score, 0) << c.fen;
        }
    }
}

// However long an analysis runs, history scores stay below kHistoryLimit: the
// table is halved before one would pass it, keeping the order between moves,
// and the ordering scores built on them cannot overflow.
TEST_F(SearchTest, HistoryScoresAreHalvedBeforeTheyOverflow) {
    search.historyScore[12][28] = kHistoryLimit - 10;  // e2e4
    search.historyScore[6][21] = kHistoryLimit / 2;     // g1f3
    search.historyScore[1][18] = 7;                     // b1c3
    raiseHistory(12, 28, 10);
    EXPECT_EQ(search.historyScore[12][28], kHistoryLimit);
    EXPECT_EQ(search.historyScore[6][21], kHistoryLimit / 2);
    raiseHistory(12, 28, 1);
    EXPECT_EQ(search.historyScore[12][28], kHistoryLimit / 2 + 1);
    EXPECT_EQ(search.historyScore[6][21], kHistoryLimit / 4);
    EXPECT_EQ(search.historyScore[1][18], 3);
    // A day of the deepest rewards on one move.
    for (int i = 0; i < 20000000; ++i) raiseHistory(12, 28, kMaxPly + 1);
    EXPECT_LE(search.historyScore[12][28], kHistoryLimit);
    EXPECT_GT(search.historyScore[12][28], search.historyScore[6][21]);

    load(builtinPositions[0]);
    search.historyScore[12][28] = kHistoryLimit;
    generateMoves(0);
    scoreMoves(0);
    int best = plyStart[0];
    for (int i = plyStart[0]; i < plyStart[1]; ++i)
        if (moveStack[i].score > moveStack[best].score) best = i;
    EXPECT_EQ(moveStack[best].move, packMove(Pawn, 12, 28));
    EXPECT_EQ(moveStack[best].score, kHistoryLimit);
}

// A node limit ends the search at the first periodic check past it, keeping
// the move of the last finished iteration.
TEST_F(SearchTest, NodeLimitEndsTheSearch) {
    load(builtinPositions[1]);
    limits.nodeLimit = 3000;
    thinkQuietly();
    EXPECT_GE(search.nodes, 3000u);
    EXPECT_LT(search.nodes, 3000u + 1024u);
    EXPECT_NE(search.bestMove, 0u);
    EXPECT_GE(search.depthReached, 1);
    EXPECT_LT(search.depthReached, 64);
}

TEST_F(SearchTest, NullMoveDepth) {
    EXPECT_EQ(nullMoveDepth(3), 0);
    EXPECT_EQ(nullMoveDepth(7), 3);
    EXPECT_EQ(nullMoveDepth(11), 6);
}

// However small the budget, and even with a stop asked for before the first
// node, the first iteration is completed: the move played was searched. A
// mate in one is found that way.
TEST_F(SearchTest, TinyBudgetStillCompletesTheFirstIteration) {
    for (std::int64_t budget : {std::int64_t(-10), std::int64_t(0), std::int64_t(1)}) {
        load("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
        limits.timeBudgetMs = budget;
        EXPECT_EQ(thinkQuietly(), 9999) << budget;
        EXPECT_EQ(search.bestMove, packMove(Rook, 0, 56)) << budget;
        EXPECT_EQ(search.depthReached, 1) << budget;
    }
    load(builtinPositions[0]);
    limits.timeBudgetMs = 0;
    thinkQuietly();
    EXPECT_EQ(search.depthReached, 1);
    EXPECT_NE(search.bestMove, 0u);
}

// An abort (the result is not wanted) ends the search at once.
TEST_F(SearchTest, AbortEndsTheSearchAtOnce) {
    load(builtinPositions[0]);
    setInputHook([] { abortSearch(); });
    thinkQuietly();
    setInputHook(nullptr);
    EXPECT_EQ(search.depthReached, 0);
    EXPECT_EQ(search.bestMove, 0u);
}

TEST_F(SearchTest, AspirationWindowArithmetic) {
    AspirationWindow w = windowAround(40);
    EXPECT_EQ(w.alpha, 10);
    EXPECT_EQ(w.beta, 70);
    widenAfterFailLow(w);
    EXPECT_EQ(w.alpha, -70);
    EXPECT_EQ(w.beta, 40);
    widenAfterFailLow(w);
    EXPECT_EQ(w.alpha, -10000);
    EXPECT_EQ(w.beta, 10);

    w = windowAround(40);
    widenAfterFailHigh(w);
    EXPECT_EQ(w.alpha, 40);
    EXPECT_EQ(w.beta, 150);
    widenAfterFailHigh(w);
    EXPECT_EQ(w.alpha, 70);
    EXPECT_EQ(w.beta, 10000);
}

TEST_F(SearchTest, ConsoleColumnWidths) {
    struct {
        std::uint64_t nodes;
        const char* text;
    } nodeCases[] = {
        {21, "       21"},          {999999, "   999999"},   {1000000, "    1000K"},
        {9999999, "    9999K"},     {10000000, "      10M"}, {1234567890, "    1234M"},
    };
    char buf[32];
    for (const auto& c : nodeCases) {
        formatNodes(c.nodes, buf);
        EXPECT_STREQ(buf, c.text);
    }
    struct {
        int cs;
        const char* text;
    } timeCases[] = {
        {0, "     0cs"}, {734, "   734cs"}, {999, "   999cs"}, {1000, "     10s"},
        {2345, "     23s"}, {5999, "     59s"}, {6005, "   1m00s"}, {7000, "   1m10s"},
    };
    for (const auto& c : timeCases) {
        formatTime(c.cs, buf);
        EXPECT_STREQ(buf, c.text);
    }
}

class TableTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        load(builtinPositions[0]);  // a fresh, empty table
    }
    // Keys that share one bucket.
    static HashKey keyInBucket(int n) { return 0x1234ULL + (HashKey(n) << 40); }
    static void storeFor(HashKey key, int depth, int score, int bound) {
        HashKey saved = pos.key;
        pos.key = key;
        storeHash(depth, score, bound, Move(n++));
        pos.key = saved;
    }
    static const HashEntry& slot(int i) { return bucketOf(keyInBucket(0)).slot[i]; }
    static inline int n = 1;
};

TEST_F(TableTest, ReplacementKeepsTheDeeperEntryInFront) {
    storeFor(keyInBucket(1), 3, 0, ExactScore);
    storeFor(keyInBucket(2), 2, 0, ExactScore);
    EXPECT_EQ(slot(0).key, keyInBucket(1));
    EXPECT_EQ(slot(1).key, keyInBucket(2));
    storeFor(keyInBucket(3), 1, 0, ExactScore);
    EXPECT_EQ(slot(0).key, keyInBucket(1));
    EXPECT_EQ(slot(1).key, keyInBucket(3));
    EXPECT_EQ(slot(2).key, keyInBucket(2));
    storeFor(keyInBucket(4), 5, 0, ExactScore);
    EXPECT_EQ(slot(0).key, keyInBucket(4));
    EXPECT_EQ(slot(1).key, keyInBucket(1));
    EXPECT_EQ(slot(2).key, keyInBucket(3));  // keyInBucket(2) is gone
}

TEST_F(TableTest, AnEntryOfAnotherSearchIsPushedDownByAnyNewEntry) {
    search.hashAge = 1;
    storeFor(keyInBucket(1), 9, 0, ExactScore);
    search.hashAge = 2;
    storeFor(keyInBucket(2), 1, 0, ExactScore);
    EXPECT_EQ(slot(0).key, keyInBucket(2));
    EXPECT_EQ(slot(1).key, keyInBucket(1));
}

TEST_F(TableTest, ProbeRules) {
    HashKey saved = pos.key;
    // A leaf takes any entry: an upper bound of -50 ends the node with alpha.
    storeFor(saved, 0, -50, UpperBound);
    ProbeOutcome leaf = probeHash(0, -50, 100);
    EXPECT_EQ(leaf.result, Cutoff);
    EXPECT_EQ(leaf.value, -50);
    leaf = probeHash(0, -60, 100);
    EXPECT_EQ(leaf.result, NoCutoff);

    // A lower bound cuts only at or above beta; a shallow entry gives a hint.
    storeFor(saved, 4, 9999, LowerBound);
    EXPECT_EQ(probeHash(4, 0, 9999).result, Cutoff);
    EXPECT_EQ(probeHash(4, 0, 10000).result, NoCutoff);
    ProbeOutcome deep = probeHash(6, 0, 100);
    EXPECT_EQ(deep.result, NoCutoff);
    EXPECT_NE(deep.hashMove, 0u);
    EXPECT_FALSE(deep.hasHint);  // lower bounds give no hint

    storeFor(saved, 8, 30, UpperBound);
    ProbeOutcome hinted = probeHash(10, 0, 100);
    EXPECT_TRUE(hinted.hasHint);
    EXPECT_EQ(hinted.hintScore, 30);
    EXPECT_EQ(hinted.hintDepth, 8);
}

TEST_F(SearchTest, SearchingLeavesThePositionAsItWas) {
    load(builtinPositions[1]);
    ASSERT_TRUE(play("e1g1"));
    ASSERT_TRUE(play("e8c8"));
    Position before = pos;
    Position history[2] = {gameHistory[0], gameHistory[1]};
    limits.maxDepth = 6;
    thinkQuietly();
    EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0);
    EXPECT_EQ(std::memcmp(history, gameHistory, sizeof history), 0);
}

TEST_F(SearchTest, FixedDepthSearchIsRepeatable) {
    std::uint64_t nodes[2];
    int scores[2];
    Move moves[2];
    for (int run = 0; run < 2; ++run) {
        load(builtinPositions[3]);
        limits.maxDepth = 6;
        scores[run] = thinkQuietly();
        nodes[run] = search.nodes;
        moves[run] = search.bestMove;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

TEST_F(SearchTest, ProtocolThinkingLines) {
    load("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
    limits.maxDepth = 3;
    testing::internal::CaptureStdout();
    think(limits);
    std::string out = testing::internal::GetCapturedStdout();
    // depth, score, time, nodes, the line and the mate mark.
    char move[8];
    std::string expectedEnd = std::string(" ") + moveText(search.bestMove, move) + "#\n";
    EXPECT_EQ(out.rfind("1 9999 ", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - expectedEnd.size()), expectedEnd) << out;
}

}  // namespace
