// The search: results of fixed-depth searches, draws, limits and stops, the
// aspiration windows and the transposition table's rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/position.h"
#include "frontend/engine/enginesearch.h"
#include "movegen/legal.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/fixtures.h"

namespace {

class SearchTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }

    void SetUp() override {
        limits = SearchLimits{};
        limits.timeBudgetMs = 3600000;
        engineSearch().setReporter(nullptr);
        engineSearch().setInputHook(nullptr);
    }

    // A position with a fresh transposition table.
    static void load(const char* fen) {
        ASSERT_TRUE(setPosition(fen));
        resizeEngineTable(kDefaultHashBuckets);
    }

    // A search of the tests' position; r holds its result.
    int thinkQuietly() {
        r = engineSearch().think(testBoard, limits);
        return r.score;
    }

    SearchLimits limits;
    SearchResult r{};

    static bool playText(const char* text) {
        Move m = legalMove(text);
        return m != 0 && play(m);
    }
};

TEST_F(SearchTest, MateInOneScores9999AndMates) {
    load("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1");
    limits.maxDepth = 6;
    EXPECT_EQ(thinkQuietly(), 9999);
    ASSERT_NE(r.bestMove, 0u);
    ASSERT_TRUE(play(r.bestMove));
    EXPECT_TRUE(pos.inCheck);
    EXPECT_EQ(countLegalMoves(pos), 0);
    // The loop ends after the iteration that found the mate.
    EXPECT_EQ(r.depth, 1);
}

TEST_F(SearchTest, StalemateRootLeavesNoMoveAndScoresZero) {
    load("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    limits.maxDepth = 4;
    EXPECT_EQ(thinkQuietly(), 0);
    EXPECT_EQ(r.bestMove, 0u);
}

TEST_F(SearchTest, CheckmatedRootScoresMinusTenThousand) {
    load("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    limits.maxDepth = 3;
    EXPECT_EQ(thinkQuietly(), -10000);
    EXPECT_EQ(r.bestMove, 0u);
}

// Black, a queen down, stands where it stood four moves ago: the root is not
// scored as a draw (it is searched and has a move), but the knight's return
// to b8 repeats a position below the root and scores 0, better than anything else.
TEST_F(SearchTest, RepetitionIsADrawBelowTheRootOnly) {
    load("4k3/8/2n5/8/8/8/8/4K2Q b - - 0 1");
    for (const char* m : {"c6b8", "e1e2", "b8c6", "e2e1"}) ASSERT_TRUE(playText(m));
    limits.maxDepth = 1;
    EXPECT_EQ(thinkQuietly(), 0);
    EXPECT_GT(r.nodes, 0u);
    EXPECT_EQ(r.bestMove, legalMove("c6b8"));
    // Without the history the same position is lost.
    load("4k3/8/2n5/8/8/8/8/4K2Q b - - 0 1");
    EXPECT_LT(thinkQuietly(), -500);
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
    limits.maxDepth = 4;
    for (const Case& c : cases) {
        load(c.fen);
        const int score = thinkQuietly();
        if (c.drawn) {
            EXPECT_EQ(score, 0) << c.fen;
            EXPECT_EQ(r.nodes, 0u) << c.fen;
        } else {
            EXPECT_NE(score, 0) << c.fen;
        }
    }
}

// A node limit ends the search at the first periodic check past it, keeping
// the move of the last finished iteration.
TEST_F(SearchTest, NodeLimitEndsTheSearch) {
    load(builtinPositions[1]);
    limits.nodeLimit = 3000;
    thinkQuietly();
    EXPECT_GE(r.nodes, 3000u);
    EXPECT_LT(r.nodes, 3000u + 1024u);
    EXPECT_NE(r.bestMove, 0u);
    EXPECT_GE(r.depth, 1);
    EXPECT_LT(r.depth, 64);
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
        EXPECT_EQ(r.bestMove, packMove(Rook, 0, 56)) << budget;
        EXPECT_EQ(r.depth, 1) << budget;
    }
    load(builtinPositions[0]);
    limits.timeBudgetMs = 0;
    engineSearch().setInputHook([] { engineSearch().requestStop(); });  // and a stop at the first check
    thinkQuietly();
    EXPECT_EQ(r.depth, 1);
    EXPECT_NE(r.bestMove, 0u);
    EXPECT_FALSE(r.aborted);
}

// An abort (the result is not wanted) ends the search at once.
TEST_F(SearchTest, AbortEndsTheSearchAtOnce) {
    load(builtinPositions[0]);
    engineSearch().setInputHook([] { engineSearch().cancel(); });
    thinkQuietly();
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.bestMove, 0u);
}

// A stop cuts the nodes on the search's path short: their alpha bounds nothing, and
// none of them may go into the table, which the next search takes as it is (after a
// ponder search that the opponent's move ended, a search of the same root). The table
// as the stop found it, taken in the input hook just before the stop, is the table the
// search leaves.
TEST_F(SearchTest, AStopStoresNothingOfTheNodesItCutShort) {
    struct Case {
        const char* what;
        SearchKind kind;
        bool cancel;
    };
    const Case cases[] = {
        {"a ponder search that the opponent's move ends", SearchKind::Ponder, true},
        {"a search whose time is up", SearchKind::Move, false},
    };
    constexpr int kChecksBeforeTheStop = 300;  // about 300,000 nodes: inside a deep iteration
    static std::vector<HashEntry> atTheStop;
    static int checks;
    static bool cancel;
    for (const Case& c : cases) {
        load(builtinPositions[3]);
        resizeEngineTable(1u << 16);
        limits.kind = c.kind;
        checks = 0;
        cancel = c.cancel;
        atTheStop.clear();
        engineSearch().setInputHook([] {
            if (++checks != kChecksBeforeTheStop) return;
            TranspositionTable& table = engineTable();
            for (std::uint32_t i = 0; i < table.buckets(); ++i)
                for (const HashSlot& slot : table.bucketOf(i).slot) atTheStop.push_back(slot.load());
            if (cancel)
                engineSearch().cancel();
            else
                engineSearch().requestStop();
        });
        thinkQuietly();
        ASSERT_EQ(checks, kChecksBeforeTheStop) << c.what;
        TranspositionTable& table = engineTable();
        std::size_t changed = 0, k = 0;
        for (std::uint32_t i = 0; i < table.buckets(); ++i)
            for (const HashSlot& slot : table.bucketOf(i).slot) {
                const HashEntry now = slot.load(), then = atTheStop[k++];
                if (now.key != then.key || now.info != then.info || now.move != then.move) ++changed;
            }
        EXPECT_EQ(changed, 0u) << c.what;
        EXPECT_EQ(r.aborted, c.cancel) << c.what;
        engineSearch().setInputHook(nullptr);
    }
}

// A root move that fails high on a wrong table bound (as a cut-short search once left
// them) and that the wider window searches again to no more than alpha has lost its fail
// high: a ponder search stopped before that depth is done keeps the move of the depth
// before, never that one. The game's position after a2e2 h4h3; the bound, on the position
// after c4b5 (which gives Qh1# away), is planted just inside the first window of each
// depth in turn and outside the wider ones.
TEST_F(SearchTest, AFailHighThatAWiderWindowDisprovedIsNotPlayedAfterAStop) {
    static const char* const kGame =
        "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g8f6 b1c3 e7e5 d4b5 d7d6 c1g5 a7a6 b5a3 b7b5 c3d5 f8e7 g5f6 "
        "e7f6 c2c3 f6g5 a3c2 e8g8 a2a4 b5a4 a1a4 g8h8 f1e2 c6e7 e1g1 e7d5 d1d5 c8e6 d5d3 a6a5 f1a1 f7f5 "
        "e2f3 d6d5 e4d5 e6d7 f3e2 d7a4 a1a4 a8b8 b2b4 e5e4 d3c4 b8c8 c4b3 g5d2 e2c4 a5b4 c2b4 e4e3 f2e3 "
        "d2e3 g1h1 d8h4 b4d3 e3f4 h2h3 f4b8 h1g1 f5f4 d5d6 f4f3 b3a2 f3g2 a2e2 h4h3";
    struct Iteration {
        int depth, score;
        std::uint64_t nodes;
        Move move;
    };
    struct Recorder : SearchReporter {
        std::vector<Iteration> done;
        void iteration(const IterationReport& i) override { done.push_back({i.depth, i.score, i.nodes, i.pv[0]}); }
    };
    static Recorder recorder;
    constexpr int kFirstDepth = 5, kLastDepth = 8;
    constexpr int kBoundInsideTheFirstWindow = 50;  // the first window reaches 30 above the last score
    constexpr int kBoundDepth = 200;
    auto setUp = [&](const Iteration* planted) {
        load(builtinPositions[0]);
        const char* p = kGame;
        char word[8];
        int n = 0;
        while (std::sscanf(p, "%7s%n", word, &n) == 1) {
            ASSERT_TRUE(playText(word)) << word;
            p += n;
        }
        if (!planted) return;
        const int age = pos.movesMade & 7;
        ASSERT_TRUE(playText("c4b5"));
        engineTable().store(pos.key, age, kBoundDepth, -(planted->score + kBoundInsideTheFirstWindow), UpperBound, 0);
        ASSERT_TRUE(undo());
    };
    engineSearch().setReporter(&recorder);
    limits.maxDepth = kLastDepth;
    limits.threads = 1;
    setUp(nullptr);
    recorder.done.clear();
    thinkQuietly();
    const std::vector<Iteration> clean = recorder.done;
    ASSERT_EQ(int(clean.size()), kLastDepth);
    int tried = 0;
    for (int d = kFirstDepth; d <= kLastDepth; ++d) {
        const Iteration& before = clean[std::size_t(d - 2)];
        // The wider window fails low only when the depth scores no more than the one before.
        if (clean[std::size_t(d - 1)].score > before.score) continue;
        // The depth searched whole with the bound: where it ends, and the move of the depth
        // before; then the same search stopped in its last window, while pondering (where a
        // stop takes the fail-high move whatever the window searched since).
        ++tried;
        setUp(&before);
        recorder.done.clear();
        limits.maxDepth = d;
        limits.nodeLimit = 0;
        limits.kind = SearchKind::Move;
        thinkQuietly();
        ASSERT_EQ(int(recorder.done.size()), d);
        const std::uint64_t end = recorder.done[std::size_t(d - 1)].nodes;
        const Move previous = recorder.done[std::size_t(d - 2)].move;
        for (std::uint64_t shortOf : {1u, 100u, 1000u}) {
            setUp(&before);
            limits.nodeLimit = end - shortOf;
            limits.kind = SearchKind::Ponder;
            thinkQuietly();
            EXPECT_EQ(r.bestMove, previous) << "depth " << d << ", " << shortOf << " nodes short";
        }
    }
    EXPECT_GT(tried, 0);
    engineSearch().setReporter(nullptr);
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

class TableTest : public SearchTest {
  protected:
    void SetUp() override {
        SearchTest::SetUp();
        load(builtinPositions[0]);  // a fresh, empty table
    }
    // Keys that share one bucket.
    static HashKey keyInBucket(int n) { return 0x1234ULL + (HashKey(n) << 40); }
    static void storeFor(HashKey key, int depth, int score, int bound) {
        engineTable().store(key, age, depth, score, bound, Move(n++));
    }
    static HashEntry slot(int i) { return engineTable().bucketOf(keyInBucket(0)).slot[i].load(); }
    static inline int n = 1;
    static inline int age = 0;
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
    age = 1;
    storeFor(keyInBucket(1), 9, 0, ExactScore);
    age = 2;
    storeFor(keyInBucket(2), 1, 0, ExactScore);
    EXPECT_EQ(slot(0).key, keyInBucket(2));
    EXPECT_EQ(slot(1).key, keyInBucket(1));
}

TEST_F(TableTest, ProbeRules) {
    const HashKey saved = pos.key;
    // A leaf takes any entry: an upper bound of -50 ends the node with alpha.
    storeFor(saved, 0, -50, UpperBound);
    ProbeOutcome leaf = engineTable().probe(saved, 0, -50, 100);
    EXPECT_EQ(leaf.result, Cutoff);
    EXPECT_EQ(leaf.value, -50);
    leaf = engineTable().probe(saved, 0, -60, 100);
    EXPECT_EQ(leaf.result, NoCutoff);

    // A lower bound cuts only at or above beta; a shallow entry gives a hint.
    storeFor(saved, 4, 9999, LowerBound);
    EXPECT_EQ(engineTable().probe(saved, 4, 0, 9999).result, Cutoff);
    EXPECT_EQ(engineTable().probe(saved, 4, 0, 10000).result, NoCutoff);
    ProbeOutcome deep = engineTable().probe(saved, 6, 0, 100);
    EXPECT_EQ(deep.result, NoCutoff);
    EXPECT_NE(deep.hashMove, 0u);
    EXPECT_FALSE(deep.hasHint);  // lower bounds give no hint

    storeFor(saved, 8, 30, UpperBound);
    ProbeOutcome hinted = engineTable().probe(saved, 10, 0, 100);
    EXPECT_TRUE(hinted.hasHint);
    EXPECT_EQ(hinted.hintScore, 30);
    EXPECT_EQ(hinted.hintDepth, 8);
}

TEST_F(SearchTest, SearchingLeavesThePositionAsItWas) {
    load(builtinPositions[1]);
    ASSERT_TRUE(playText("e1g1"));
    ASSERT_TRUE(playText("e8c8"));
    Position before = pos;
    Position history[2] = {testRecords[0], testRecords[1]};
    limits.maxDepth = 6;
    thinkQuietly();
    EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0);
    EXPECT_EQ(std::memcmp(history, testRecords, sizeof history), 0);
    EXPECT_EQ(recordCount(testBoard), 2);
}

TEST_F(SearchTest, FixedDepthSearchIsRepeatable) {
    std::uint64_t nodes[2];
    int scores[2];
    Move moves[2];
    for (int run = 0; run < 2; ++run) {
        load(builtinPositions[3]);
        limits.maxDepth = 6;
        scores[run] = thinkQuietly();
        nodes[run] = r.nodes;
        moves[run] = r.bestMove;
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

}  // namespace

namespace {

// Several threads, several lines and a limited strength.
class SearchFeatures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
    void SetUp() override {
        resizeEngineTable(1u << 16);
        engineSearch().setInputHook(nullptr);
        engineSearch().setReporter(&recorder);
        recorder.reports.clear();
        limits = SearchLimits{};
    }
    void TearDown() override { engineSearch().setReporter(nullptr); }

    // Every line of every iteration, as the search tells them.
    struct Report {
        int depth, line, score;
        Move first;
    };
    struct Recorder : SearchReporter {
        std::vector<Report> reports;
        void iteration(const IterationReport& r) override {
            reports.push_back({r.depth, r.line, r.score, r.pvLength ? r.pv[0] : 0});
        }
    };
    static inline Recorder recorder;
    SearchLimits limits;
};

// The lines of one depth come best first, each a different move; a mate in
// one comes first, and two mates share the top.
TEST_F(SearchFeatures, SeveralLinesBestFirst) {
    struct Case {
        const char* fen;
        std::vector<const char*> best;  // the first lines' moves, in any order among equals
        int mates;                      // how many lines are mates in one
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", {"a1a8"}, 1},
        {"6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - - 0 1", {"a1a8", "e1e8"}, 2},
        {"4k3/8/8/8/8/8/7q/4K2R w K - 0 1", {"h1h2"}, 0},  // the rook takes the queen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        recorder.reports.clear();
        limits.multiPv = 4;
        limits.maxDepth = 3;
        const SearchResult r = engineSearch().think(testBoard, limits);
        ASSERT_FALSE(recorder.reports.empty());
        const int lastDepth = recorder.reports.back().depth;
        std::vector<Report> last;
        for (const Report& rep : recorder.reports)
            if (rep.depth == lastDepth) last.push_back(rep);
        ASSERT_EQ(last.size(), 4u);
        for (std::size_t i = 0; i < last.size(); ++i) {
            EXPECT_EQ(last[i].line, int(i) + 1);
            if (i > 0) {
                EXPECT_LE(last[i].score, last[i - 1].score) << "line " << i + 1;
            }
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(last[i].first, last[j].first);
        }
        for (std::size_t i = 0; i < c.best.size(); ++i) {
            bool found = false;
            for (std::size_t j = 0; j < c.best.size(); ++j) found |= last[j].first == legalMove(c.best[i]);
            EXPECT_TRUE(found) << c.best[i];
        }
        int mates = 0;
        for (const Report& rep : last) mates += rep.score == 9999;
        EXPECT_EQ(mates, c.mates);
        EXPECT_EQ(r.bestMove, last[0].first);  // the move played is line 1's
    }
}

// Two threads: a few hundred short searches of many positions, each with a
// legal move, the position left as it was.
TEST_F(SearchFeatures, TwoThreadsPlayLegalMoves) {
    engineSearch().setReporter(nullptr);
    limits.threads = 2;
    int searches = 0;
    for (int round = 0; round < 8; ++round)
        for (int n = 0; n < kBuiltinPositionCount; ++n) {
            ASSERT_TRUE(setBuiltinPosition(n));
            // Every round a few moves further into the position, so the table holds other entries.
            for (int k = 0; k < round; ++k) {
                const Move m = firstLegalMove(pos);
                if (!m || !play(m)) break;
            }
            const Position before = pos;
            limits.nodeLimit = 2000 + 1000 * ((n + round) % 8);
            const SearchResult r = engineSearch().think(testBoard, limits);
            ++searches;
            EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0);
            if (countLegalMoves(pos) == 0) {
                EXPECT_EQ(r.bestMove, 0u);
                continue;
            }
            ASSERT_NE(r.bestMove, 0u) << n << " " << round;
            EXPECT_TRUE(isLegalHere(pos, r.bestMove)) << n << " " << round;
        }
    EXPECT_GE(searches, 300);
}

// A limited strength weighs the better lines and draws one of them, more
// often a weaker one the lower the rating, but never one that gives away
// material a piece's worth: a free queen is always taken.
TEST_F(SearchFeatures, LimitedStrengthVariesButNeverGivesAPieceAway) {
    engineSearch().setReporter(nullptr);
    limits.elo = kMinElo;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(setPosition("rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1"));
        EXPECT_EQ(engineSearch().think(testBoard, limits).bestMove, legalMove("f3h4"));
    }
    auto distinctMoves = [&](int elo) {
        limits.elo = elo;
        std::set<Move> moves;
        for (int i = 0; i < 40; ++i) {
            EXPECT_TRUE(setBuiltinPosition(0));
            moves.insert(engineSearch().think(testBoard, limits).bestMove);
        }
        return moves.size();
    };
    limits.maxDepth = 4;
    EXPECT_GE(distinctMoves(kMinElo), 3u);
    EXPECT_EQ(distinctMoves(0), 1u);  // full strength: one search, one move
}

// A slot read while another thread writes it shows the two halves of two
// different entries: its key then matches neither entry's position.
TEST(TableSlot, ATornEntryMatchesNoPosition) {
    HashSlot slot;
    const HashEntry a{0x1234567890ABCDEFULL, packInfo(25, ExactScore, 7, 3), packMove(Knight, 6, 21)};
    const HashEntry b{0x0FEDCBA987654321ULL, packInfo(-40, LowerBound, 2, 3), packMove(Pawn, 12, 28)};
    slot.store(a);
    const HashEntry whole = slot.load();
    EXPECT_EQ(whole.key, a.key);
    EXPECT_EQ(whole.info, a.info);
    EXPECT_EQ(whole.move, a.move);
    // b's data written, a's check still there.
    slot.data.store(std::uint64_t(b.info) | (std::uint64_t(b.move) << 32));
    const HashEntry torn = slot.load();
    EXPECT_NE(torn.key, a.key);
    EXPECT_NE(torn.key, b.key);
}

}  // namespace
