// The strong search: the mates and draws the classic search finds, its limits
// and stops, several lines and threads, a limited strength, its aspiration
// windows and its static exchange evaluation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/fen.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/engine/enginesearch.h"
#include "movegen/legal.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/strong/checks.h"
#include "search/strong/movepicker.h"
#include "search/strong/ordering.h"
#include "search/strong/see.h"
#include "search/strong/state.h"
#include "search/strong/strong.h"
#include "search/tt.h"
#include "tests/fixtures.h"
#include "tests/movelists.h"
#include "tests/walk.h"

namespace {

class StrongSearch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }

    void SetUp() override {
        limits = SearchLimits{};
        limits.method = SearchMethod::Strong;
        limits.timeBudgetMs = 3600000;
        resizeEngineTable(1u << 16);
        engineSearch().setReporter(nullptr);
        engineSearch().setInputHook(nullptr);
    }

    static void load(const char* fen) {
        ASSERT_TRUE(setPosition(fen));
        resizeEngineTable(1u << 16);
    }

    SearchResult think() { return engineSearch().think(testBoard, limits); }

    SearchLimits limits;
};

// Every mate the classic search finds at a depth, the strong one finds within
// two plies more (its pruning may leave a mate to the next depths), no longer;
// the move played mates at once when the mate is in one.
TEST_F(StrongSearch, FindsTheMatesTheClassicSearchFinds) {
    struct Case {
        const char* fen;
        int depth;
        int slack = 2;  // the strong search's plies beyond the classic one's depth
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", 4},
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 4},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 5},
        {"6k1/5ppp/8/8/8/8/r4PPP/1R4K1 w - - 0 1", 5},
        {"8/8/8/8/8/5k2/6q1/7K w - - 0 1", 3},
        // A quiet king move, then the rook mates. Late in the root's order the
        // king move is reduced by three plies, and with the strong evaluation's
        // tuned weights it stays late until depth 7 (with the classic weights
        // the strong search saw the mate at depth 4).
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3, 4},
        {"k7/8/1K6/8/8/8/8/7R b - - 0 1", 3},  // one move, then mated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        int scores[2];
        for (SearchMethod method : {SearchMethod::Classic, SearchMethod::Strong}) {
            load(c.fen);
            limits.method = method;
            limits.maxDepth = method == SearchMethod::Strong ? c.depth + c.slack : c.depth;
            const SearchResult r = think();
            scores[method == SearchMethod::Strong] = r.score;
            if (r.score == kMateScore - 1) {
                ASSERT_TRUE(play(r.bestMove));
                EXPECT_TRUE(pos.inCheck);
                EXPECT_EQ(countLegalMoves(pos), 0);
            }
        }
        // The case is one where the classic search finds a mate (for either side).
        ASSERT_TRUE(scores[0] > kMateBound || scores[0] < -kMateBound) << scores[0];
        if (scores[0] > 0)
            EXPECT_GE(scores[1], scores[0]);
        else
            EXPECT_EQ(scores[1], scores[0]);
    }
}

TEST_F(StrongSearch, RootsWithoutMovesAndDraws) {
    struct Case {
        const char* fen;
        int score;
        bool hasMove;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false},            // stalemate
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", -kMateScore, false},  // checkmated
        {"8/8/8/4k3/8/8/3BK3/8 w - - 0 1", 0, true},             // a bare bishop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        load(c.fen);
        limits.maxDepth = 5;
        const SearchResult r = think();
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.bestMove != 0, c.hasMove);
    }
}

// Black, a queen down, can repeat a position below the root: a draw, better than anything else.
TEST_F(StrongSearch, RepetitionBelowTheRootIsADraw) {
    load("4k3/8/2n5/8/8/8/8/4K2Q b - - 0 1");
    for (const char* m : {"c6b8", "e1e2", "b8c6", "e2e1"}) ASSERT_TRUE(play(legalMove(m)));
    limits.maxDepth = 3;
    const SearchResult r = think();
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.bestMove, legalMove("c6b8"));
}

TEST_F(StrongSearch, FixedDepthIsRepeatableAndLeavesThePosition) {
    std::uint64_t nodes[2];
    Move moves[2];
    for (int run = 0; run < 2; ++run) {
        load(builtinPositions[3]);
        const Position before = pos;
        limits.maxDepth = 9;
        const SearchResult r = think();
        nodes[run] = r.nodes;
        moves[run] = r.bestMove;
        EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0);
        EXPECT_TRUE(isLegalHere(pos, r.bestMove));
        EXPECT_EQ(r.depth, 9);
    }
    EXPECT_EQ(nodes[0], nodes[1]);
    EXPECT_EQ(moves[0], moves[1]);
}

TEST_F(StrongSearch, NodeLimitAndTimeBudgetEndTheSearch) {
    load(builtinPositions[1]);
    limits.nodeLimit = 5000;
    SearchResult r = think();
    EXPECT_GE(r.nodes, 5000u);
    EXPECT_LT(r.nodes, 5000u + 1024u);
    EXPECT_NE(r.bestMove, 0u);
    // A budget is a hard limit: the search ends within it (with a wide margin for a
    // loaded machine), and a tiny one still completes the first iteration.
    for (std::int64_t budget : {std::int64_t(1), std::int64_t(300)}) {
        load(builtinPositions[1]);
        limits = SearchLimits{};
        limits.method = SearchMethod::Strong;
        limits.timeBudgetMs = budget;
        const std::int64_t start = clockMs();
        r = think();
        EXPECT_LT(clockMs() - start, budget + 1000) << budget;
        EXPECT_GE(r.depth, 1);
        EXPECT_TRUE(isLegalHere(pos, r.bestMove));
    }
}

// Wherever a node count cuts a search (in a re-search after a move failed
// high, too: that move's reply failed low and the table holds no move for it),
// both searches name a legal reply to ponder on.
TEST_F(StrongSearch, ACutSearchStillExpectsALegalReply) {
    // After 1. e4 the strong search fails high on d7d6 at depth 6, 1,095 nodes in.
    const char* fens[] = {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", builtinPositions[0],
                          "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"};
    for (SearchMethod method : {SearchMethod::Strong, SearchMethod::Classic}) {
        for (const char* fen : fens) {
            for (std::uint64_t nodes = 1000; nodes <= 4000; nodes += 9) {
                SCOPED_TRACE(std::string(fen) + " nodes " + std::to_string(nodes));
                load(fen);
                limits.method = method;
                limits.nodeLimit = nodes;
                const SearchResult r = think();
                ASSERT_TRUE(isLegalHere(pos, r.bestMove));
                ASSERT_TRUE(play(r.bestMove));
                ASSERT_TRUE(r.reply && isLegalHere(pos, r.reply));
                undo();
            }
        }
    }
}

// The strong search's windows start narrow around the score (after the first
// depths), and each failure moves the failing side out by the window's width
// and brings the other to the middle, until a side opens fully.
TEST_F(StrongSearch, AspirationWindowsWiden) {
    AspirationWindow w = strongWindowAround(35, 2);
    EXPECT_LT(w.alpha, -kMateScore);
    EXPECT_GT(w.beta, kMateScore);
    w = strongWindowAround(35, 8);
    EXPECT_LT(w.alpha, 35);
    EXPECT_GT(w.beta, 35);
    int width = w.beta - w.alpha;
    for (int i = 0; i < 3; ++i) {
        const int oldAlpha = w.alpha, oldBeta = w.beta;
        strongWidenAfterFailLow(w);
        EXPECT_EQ(w.beta, (oldAlpha + oldBeta) / 2);
        EXPECT_EQ(w.alpha, oldAlpha - width);
        EXPECT_GT(w.beta - w.alpha, width);
        width = w.beta - w.alpha;
    }
    for (int i = 0; i < 20 && w.beta <= kMateScore; ++i) strongWidenAfterFailHigh(w);
    EXPECT_GT(w.beta, kMateScore);
    // A mate score opens the window fully.
    w = strongWindowAround(kMateScore - 5, 10);
    EXPECT_LT(w.alpha, -kMateScore);
}

// Exchanges worked out by hand: the side to move's balance after both sides take on.
TEST_F(StrongSearch, StaticExchange) {
    struct Case {
        const char* fen;
        const char* move;
        int balance;
    } cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100},               // a free pawn
        {"4k3/2p5/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2d6", 100 - 600},       // a rook for a defended pawn
        {"4k3/8/1n6/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},               // pawn for pawn: the knight takes back
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},             // two rooks against one: the pawn is won
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", "d1d5", 1200},               // a free queen
        {"4k3/8/8/3b4/4P3/8/8/4K3 w - - 0 1", "e4d5", 400},               // a free bishop
        {"4k3/8/2b5/3n4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 400 - 1200},      // the queen for a defended knight
        {"4k3/8/4p3/3q4/8/8/8/3RK3 w - - 0 1", "d1d5", 1200 - 600},       // a rook for a defended queen
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 400 - 100},       // a pawn for a defended knight
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", 100 - 400},       // a knight for a defended pawn
        {"4k3/8/8/3n4/4K3/8/8/8 w - - 0 1", "e4d5", 400},                 // the king takes a free knight
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 600 + 1200 - 100},  // a promotion taking a rook
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        const Move m = legalMove(c.move);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(staticExchange(pos, m), c.balance);
        EXPECT_EQ(exchangeHolds(pos, m), c.balance >= 0);
    }
}

// The threshold form answers as the whole exchange does, for every move
// (quiet ones included) of every position two plies from the built-in ones, at
// thresholds on either side of its balance and across the piece values.
TEST_F(StrongSearch, ExchangeAtLeastAgreesWithTheBalance) {
    long compared = 0;
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        walkPositions(2, 0, [&](int level) {
            const int count = generateTestMoves(level);
            for (int i = testStack.plyStart[level]; i < testStack.plyStart[level] + count; ++i) {
                const Move m = testStack.moves[i].move;
                const int balance = staticExchange(pos, m);
                for (int t : {balance - 1, balance, balance + 1})
                    EXPECT_EQ(exchangeAtLeast(pos, m, t), balance >= t) << "threshold " << t;
                for (int t = -1300; t <= 1300; t += 100) EXPECT_EQ(exchangeAtLeast(pos, m, t), balance >= t);
                compared += 30;
            }
        });
    }
    EXPECT_GT(compared, 100000);
}

// A move said to check directly leaves the piece it moved attacking the enemy
// king, and no other move does; the quiet moves that check come out of their
// own generator as the filtered quiet list has them, in its order. Besides the
// built-in positions and their replies: sliders on a line with the king behind
// a blocker, and pawn steps and double steps that check.
TEST_F(StrongSearch, DirectChecksAndTheQuietMovesThatGiveThem) {
    const char* const more[] = {
        "4k3/4p3/8/8/4Q3/8/8/4K3 w - - 0 1",
        "4k3/8/2p5/8/B7/8/8/R3K3 w Q - 0 1",
        "8/8/8/3k4/8/8/2P1P3/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/3p4/1K6 b - - 0 1",
    };
    long checks = 0;
    for (int n = 0; n < kBuiltinPositionCount + int(std::size(more)); ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(n < kBuiltinPositionCount ? setBuiltinPosition(n) : setPosition(more[n - kBuiltinPositionCount]));
        walkPositions(2, 0, [&](int level) {
            const CheckSquares cs = checkSquaresOf(pos);
            const int king = pos.kingSquare[pos.side ^ 1];
            const int count = generateTestMoves(level);
            for (int i = testStack.plyStart[level]; i < testStack.plyStart[level] + count; ++i) {
                const Move m = testStack.moves[i].move;
                const bool said = givesDirectCheck(cs, m);
                if (!play(m)) continue;
                EXPECT_EQ(said, (attackersTo(pos, king, occupancy(pos)) & squareBit[moveTo(m)]) != 0) << textOf(m);
                ASSERT_TRUE(undo());
            }
            MoveEntry quiets[kMaxMovesPerPly], checking[kMaxMovesPerPly];
            std::vector<Move> filtered, generated;
            for (int i = 0, q = generateQuiets(pos, quiets); i < q; ++i)
                if (givesDirectCheck(cs, quiets[i].move)) filtered.push_back(quiets[i].move);
            for (int i = 0, c = generateCheckingQuiets(pos, cs, checking); i < c; ++i)
                generated.push_back(checking[i].move);
            EXPECT_EQ(generated, filtered);
            checks += long(filtered.size());
        });
    }
    EXPECT_GT(checks, 1000);
}

// A quiet move said to be out of every enemy piece's reach has an exchange
// balance of 0; the cases include pieces that only its own departure lets in.
TEST_F(StrongSearch, QuietMovesOutOfReach) {
    struct Case {
        const char* fen;
        const char* move;
        bool untouchable;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", true},     // nothing attacks a4
        {"4k3/8/8/8/1p6/8/8/R3K3 w - - 0 1", "a1a3", false},  // the b4-pawn does
        {"r3k3/8/8/8/8/8/R7/4K3 w - - 0 1", "a2a1", false},   // the a8-rook, once a2 is empty
        {"4k3/8/8/8/8/8/1B2K3/q7 w - - 0 1", "b2c3", false},  // the a1-queen through b2
        {"4k3/8/8/8/8/8/1B2K3/q7 w - - 0 1", "e2d3", true},   // nothing reaches d3
        {"4k3/8/8/8/8/5n2/R7/7K w - - 0 1", "a2d2", false},   // the f3-knight does
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setPosition(c.fen));
        const Move m = legalMove(c.move);
        ASSERT_NE(m, 0u);
        EXPECT_EQ(quietMoveUntouchable(pos, m, attackedSquares(pos, pos.side ^ 1)), c.untouchable);
    }
    // Over every quiet move of the built-in positions: out of reach means a balance of 0.
    int untouchable = 0;
    for (int n = 0; setBuiltinPosition(n); ++n) {
        const Bitboard enemyAttacks = attackedSquares(pos, pos.side ^ 1);
        const int count = generateTestMoves(0);
        for (int i = 0; i < count; ++i) {
            const Move m = testStack.moves[i].move;
            if (moveCaptured(m) || movePromotion(m) || !quietMoveUntouchable(pos, m, enemyAttacks)) continue;
            ++untouchable;
            EXPECT_EQ(staticExchange(pos, m), 0) << "position " << n << ", move " << i;
        }
    }
    EXPECT_GT(untouchable, 0);
}

// The order in which a node hands out its moves: the table's move, the captures
// and queen promotions that hold, the killers, the quiet moves (a threatened
// piece's escapes first, then by history), the losing captures and last the
// under-promotions. The quiet moves get their scores only when they are
// reached, so the test goes through the whole list: once generated whole (a
// quiet move from the table), once with the captures first and the quiet
// moves added when they are next, as the search does when the table's move
// is a capture.
TEST_F(StrongSearch, MovesComeInOrderOfTheirKind) {
    // White's knight on c3 is attacked by the pawn on b4; d3 is guarded by c4.
    ASSERT_TRUE(setPosition("4k3/P7/8/3n4/1pp1P3/2Np4/8/3QK3 w - - 0 1"));
    enum Kind { TableMove, GoodCapture, FirstKiller, SecondKiller, Escape, Remembered, Quiet, BadCapture, Under };
    const struct {
        const char* move;
        Kind kind;
    } named[] = {
        {"e4d5", GoodCapture},  {"c3d5", GoodCapture}, {"a7a8q", GoodCapture}, {"e1f1", FirstKiller},
        {"e1f2", SecondKiller}, {"c3a2", Escape},      {"c3b1", Escape},       {"c3b5", Escape},
        {"c3a4", Escape},       {"d1c1", Remembered},  {"d1d3", BadCapture},   {"a7a8r", Under},
        {"a7a8b", Under},       {"a7a8n", Under},
    };
    const struct {
        const char* tableMove;
        bool capturesFirst;
    } ways[] = {{"d1d2", false}, {"e4d5", true}};

    auto state = std::make_unique<StrongState>();
    std::memset(state.get(), 0, sizeof(StrongState));
    state->killers[0][0] = legalMove("e1f1");
    state->killers[0][1] = legalMove("e1f2");
    const Move remembered = legalMove("d1c1");
    ASSERT_NE(remembered, 0u);
    addHistory(state->butterfly[White][moveFrom(remembered)][moveTo(remembered)], 5000);
    const int count = generateTestMoves(0);
    std::set<Move> all;
    for (int i = 0; i < count; ++i) all.insert(testStack.moves[i].move);

    for (const auto& way : ways) {
        SCOPED_TRACE(way.tableMove);
        const Move tableMove = legalMove(way.tableMove);
        auto kindOf = [&](Move m) {
            if (m == tableMove) return TableMove;
            for (const auto& n : named)
                if (legalMove(n.move) == m) return n.kind;
            return Quiet;
        };
        MovePicker picker(pos, testStack, 0, *state, tableMove,
                          way.capturesFirst ? PickerMoves::CapturesThenQuiets : PickerMoves::All, nullptr);
        std::vector<Kind> kinds;
        std::set<Move> seen;
        while (const Move m = picker.next()) {
            EXPECT_TRUE(seen.insert(m).second) << "a move handed out twice";
            EXPECT_NE(picker.lastScore(), kUnscoredQuiet) << "a quiet move handed out without its score";
            kinds.push_back(kindOf(m));
        }
        EXPECT_EQ(seen, all);
        EXPECT_EQ(kinds.front(), TableMove);
        for (std::size_t i = 1; i < kinds.size(); ++i)
            EXPECT_LE(kinds[i - 1], kinds[i]) << "move " << i << " comes too early";
    }
}

// The move picker hands out every legal move of a position exactly once, the
// table's move first, each with its score: in the built-in positions and one
// ply below them, for each way of generating the moves, with no table move, a
// capture or a quiet move from the table, and killers. When the node prunes
// the quiet moves once they are next, or cuts the rest down after a few moves,
// every forcing move (capture, promotion, quiet move that checks directly)
// still comes exactly once, and no other quiet move comes but the table's move
// and the killers handed out before the quiet moves.
TEST_F(StrongSearch, MovePickerHandsOutEveryMoveOnce) {
    auto state = std::make_unique<StrongState>();
    std::memset(state.get(), 0, sizeof(StrongState));
    long handedOut = 0;
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        walkPositions(1, 0, [&](int level) {
            Move legal[kMaxMovesPerPly];
            const int legalCount = legalMoves(pos, legal);
            const CheckSquares checks = checkSquaresOf(pos);
            const auto forcing = [&](Move m) {
                return moveCaptured(m) || movePromotion(m) || givesDirectCheck(checks, m);
            };
            const auto isLegal = [&](Move m) {
                if (!play(m)) return false;
                EXPECT_TRUE(undo());
                return true;
            };
            Move capture = 0, quiet = 0;
            std::vector<Move> quiets;
            for (int i = 0; i < legalCount; ++i) {
                if (moveCaptured(legal[i]) || movePromotion(legal[i])) {
                    if (!capture) capture = legal[i];
                } else {
                    quiets.push_back(legal[i]);
                }
            }
            if (!quiets.empty()) quiet = quiets[quiets.size() / 2];
            state->killers[level][0] = quiets.empty() ? 0 : quiets.back();
            state->killers[level][1] = quiets.size() > 1 ? quiets.front() : 0;

            std::vector<PickerMoves> ways;
            if (pos.inCheck)
                ways = {PickerMoves::CheckAnswers};
            else
                ways = {PickerMoves::All, PickerMoves::CapturesThenQuiets, PickerMoves::Captures};
            for (const PickerMoves way : ways) {
                SCOPED_TRACE("way " + std::to_string(int(way)));
                const bool capturesOnly = way == PickerMoves::Captures;
                std::vector<Move> tableMoves = {0, capture};
                if (way == PickerMoves::All || way == PickerMoves::CheckAnswers) tableMoves.push_back(quiet);
                for (const Move tableMove : tableMoves) {
                    // -1: nothing pruned; 0: the quiet moves pruned once they are next; k: the rest
                    // cut down to the forcing moves after k moves.
                    for (const int pruneAt : {-1, 0, 3}) {
                        SCOPED_TRACE("table move " + textOf(tableMove) + ", pruned at " + std::to_string(pruneAt));
                        MovePicker picker(pos, testStack, level, *state, tableMove, way, &checks);
                        std::vector<Move> out;
                        bool cut = false;  // whether the rest has been cut down
                        for (;;) {
                            const Move m = pruneAt < 0 ? picker.next() : picker.next([&] {
                                if (pruneAt == 0) cut = true;
                                return pruneAt == 0;
                            });
                            if (!m) break;
                            EXPECT_NE(picker.lastScore(), kUnscoredQuiet) << textOf(m) << " without its score";
                            if (cut && !forcing(m)) ADD_FAILURE() << textOf(m) << " after the quiet moves were pruned";
                            if (pruneAt == 0 && !forcing(m) && m != tableMove && m != state->killers[level][0] &&
                                m != state->killers[level][1])
                                ADD_FAILURE() << textOf(m) << " though the quiet moves were pruned";
                            out.push_back(m);
                            if (pruneAt > 0 && int(out.size()) == pruneAt) {
                                picker.keepOnlyForcing();
                                cut = true;
                            }
                        }
                        handedOut += long(out.size());
                        const std::set<Move> seen(out.begin(), out.end());
                        EXPECT_EQ(seen.size(), out.size()) << "a move handed out twice";
                        const bool tableMoveListed =
                            tableMove && std::find(legal, legal + legalCount, tableMove) != legal + legalCount;
                        if (tableMoveListed) {
                            ASSERT_FALSE(out.empty());
                            EXPECT_EQ(out.front(), tableMove);
                        }
                        std::set<Move> legalSeen;
                        for (const Move m : out)
                            if (isLegal(m)) legalSeen.insert(m);
                        std::set<Move> expected;
                        for (int i = 0; i < legalCount; ++i) {
                            const Move m = legal[i];
                            const bool captureLike = moveCaptured(m) || movePromotion(m);
                            if (capturesOnly && !captureLike) continue;
                            if (pruneAt < 0 || forcing(m) || seen.count(m)) expected.insert(m);
                        }
                        EXPECT_EQ(legalSeen, expected);
                    }
                }
            }
            state->killers[level][0] = state->killers[level][1] = 0;
        });
    }
    EXPECT_GT(handedOut, 100000);
}

// Several lines, several threads and a limited strength, with the strong search.
class StrongSearchFeatures : public StrongSearch {
  protected:
    struct Recorder : SearchReporter {
        std::vector<IterationReport> reports;
        std::vector<Move> firsts;
        void iteration(const IterationReport& r) override {
            reports.push_back(r);
            firsts.push_back(r.pvLength ? r.pv[0] : 0);
        }
    };
};

TEST_F(StrongSearchFeatures, SeveralLinesBestFirst) {
    Recorder recorder;
    engineSearch().setReporter(&recorder);
    load("4k3/8/8/8/8/8/7q/4K2R w K - 0 1");
    limits.multiPv = 4;
    limits.maxDepth = 6;
    const SearchResult r = think();
    engineSearch().setReporter(nullptr);
    ASSERT_FALSE(recorder.reports.empty());
    const int lastDepth = recorder.reports.back().depth;
    std::vector<std::size_t> last;
    for (std::size_t i = 0; i < recorder.reports.size(); ++i)
        if (recorder.reports[i].depth == lastDepth) last.push_back(i);
    ASSERT_EQ(last.size(), 4u);
    for (std::size_t i = 0; i < last.size(); ++i) {
        EXPECT_EQ(recorder.reports[last[i]].line, int(i) + 1);
        if (i > 0) {
            EXPECT_LE(recorder.reports[last[i]].score, recorder.reports[last[i - 1]].score);
        }
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(recorder.firsts[last[i]], recorder.firsts[last[j]]);
    }
    EXPECT_EQ(recorder.firsts[last[0]], legalMove("h1h2"));  // the rook takes the queen
    EXPECT_EQ(r.bestMove, legalMove("h1h2"));
}

TEST_F(StrongSearchFeatures, TwoThreadsPlayLegalMoves) {
    limits.threads = 2;
    int searches = 0;
    for (int round = 0; round < 4; ++round)
        for (int n = 0; n < kBuiltinPositionCount; ++n) {
            ASSERT_TRUE(setBuiltinPosition(n));
            for (int k = 0; k < round; ++k) {
                const Move m = firstLegalMove(pos);
                if (!m || !play(m)) break;
            }
            const Position before = pos;
            limits.nodeLimit = 3000 + 1500 * ((n + round) % 8);
            const SearchResult r = think();
            ++searches;
            EXPECT_EQ(std::memcmp(&before, &pos, sizeof pos), 0);
            if (countLegalMoves(pos) == 0) {
                EXPECT_EQ(r.bestMove, 0u);
                continue;
            }
            ASSERT_NE(r.bestMove, 0u) << n << " " << round;
            EXPECT_TRUE(isLegalHere(pos, r.bestMove)) << n << " " << round;
        }
    EXPECT_GE(searches, 100);
}

TEST_F(StrongSearchFeatures, LimitedStrengthVariesButNeverGivesAPieceAway) {
    limits.timeBudgetMs = kNoTimeLimit;  // a limited strength spends a share of a budget
    limits.elo = kMinElo;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(setPosition("rnb1kbnr/pppp1ppp/8/4p3/4P2q/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1"));
        EXPECT_EQ(think().bestMove, legalMove("f3h4"));
    }
    std::set<Move> moves;
    limits.maxDepth = 4;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(setBuiltinPosition(0));
        moves.insert(think().bestMove);
    }
    EXPECT_GE(moves.size(), 3u);
}

}  // namespace
