#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/fen.h"
#include "core/movetext.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/options.h"
#include "frontend/engine/runbounds.h"
#include "frontend/game/clockplan.h"
#include "frontend/game/game.h"
#include "frontend/game/searches.h"
#include "frontend/game/timecontrol.h"
#include "frontend/game/usermove.h"
#include "frontend/loop.h"
#include "frontend/output/thinking.h"
#include "frontend/output/ucithinking.h"
#include "frontend/output/xboardthinking.h"
#include "frontend/protocol/console.h"
#include "frontend/protocol/protocol.h"
#include "frontend/protocol/xboard.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/fixtures.h"

namespace {

struct LevelCase {
    const char* moves;
    const char* base;
    const char* increment;
    int clockCs;         // as xboard's "time" gives it
    int expectedBudget;  // in centiseconds
};

class LevelBudget : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelBudget, TimeGivesTheBudgetOfTheControl) {
    const LevelCase& c = GetParam();
    timeControl = TimeControl{};
    timeControl.budgetMs = 5000;
    ASSERT_TRUE(applyLevel(c.moves, c.base, c.increment));
    EXPECT_EQ(timeControl.maxDepth, 64);
    EXPECT_EQ(budgetFromClock(msFromCs(c.clockCs)), msFromCs(c.expectedBudget));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LevelBudget,
    ::testing::Values(LevelCase{"40", "5", "0", 1000, 731},     // a share of the period,
                      LevelCase{"40", "5", "0", 5, 2},          // but never more than 3/4 of the clock after 20 ms
                      LevelCase{"0", "2", "12", 900, 630},      // half the increment and a thirtieth
                      LevelCase{"0", "5", "0", 800, 20},        // a fortieth without increment
                      LevelCase{"0", "0:05", "0.05", 500, 18},  // what xboard sends for 5 s + 0.05 s
                      LevelCase{"0", "1:30", "0", 9000, 225}, LevelCase{"0", "2", "0.5", 3000, 125},  // 25 + 100
                      LevelCase{"30", "0:30", "0", 3000, 96},                                         // 3000 / 31
                      LevelCase{"0", "2", "12", 300, 223},  // 600 + 10, held at (3000 - 20) * 3 / 4 ms
                      // Huge values are held at their ranges instead of overflowing.
                      LevelCase{"40", "400000", "0", 100, 73},
                      LevelCase{"40", "400000", "0", 2000000000, 21073170},  // 100 days: 864,000,000 cs / 41
                      LevelCase{"0", "99999999999:99999999999", "86400", 500, 373},
                      LevelCase{"0", "1", "2147483647", 300, 223},  // an increment held at a day
                      LevelCase{"99999999999", "5", "0", 1000, 2},  // 10000 moves at most: 30000 / 10001
                      LevelCase{"0", "5", "0", -100, 0},            // a clock below zero holds nothing
                      LevelCase{"+40", "+5:+00", "+0", 1000, 731}));

TEST(Level, UnreadableValuesChangeNothing) {
    const char* bad[][3] = {{"x", "5", "0"},  {"40", "five", "0"}, {"40", "5", "1s"}, {"40", "5:", "0"},
                            {"-1", "5", "0"}, {"0", "5", "-2"},    {"0", "5", "nan"}, {"0", "5", "inf"}};
    for (const auto& words : bad) {
        timeControl = TimeControl{};
        timeControl.kind = TimeControlKind::FixedBudget;
        timeControl.levelBaseMs = 77000;
        EXPECT_FALSE(applyLevel(words[0], words[1], words[2])) << words[0] << " " << words[1];
        EXPECT_EQ(timeControl.kind, TimeControlKind::FixedBudget);
        EXPECT_EQ(timeControl.levelBaseMs, 77000);
    }
}

// The budget arithmetic the time rules share: 64-bit, every argument held at
// its range, and never more than three quarters of the clock after the reserve;
// defined in centiseconds, so every time is taken and given in whole ones.
TEST(PlanBudget, StaysWithinTheClockCapForAnyArguments) {
    struct Case {
        std::int64_t timeMs, parts, incrementMs, clockMs;
        std::int64_t expectedMs;
    };
    const Case cases[] = {
        {90000, 40, 0, 90000, 2250},
        {90000, 30, 12000, 90000, 9000},
        {90000, 30, 12000, 1000000, 9000},
        {90000, 0, 0, 1000000, 90000},  // no parts count as one
        {90000, -5, 0, 1000000, 90000},
        {-90000, 30, -12000, 90000, 0},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX, msFromCs(csFromMs((kMaxClockMs - kDefaultReserveMs) * 3 / 4))},
        {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, 0},
        {INT64_MAX, 1, 0, 7000, 5230},
        // Whole centiseconds: 9999 ms is 999 cs, a fortieth of it 24 cs; the
        // cap (7000 - 20) * 3 / 4 = 5235 ms is 523 cs.
        {9999, 40, 0, 9999, 240},
        {99999, 1, 19, 7009, 5230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeMs) + " " + std::to_string(c.parts) + " " + std::to_string(c.incrementMs) +
                     " " + std::to_string(c.clockMs));
        EXPECT_EQ(planBudget(c.timeMs, c.parts, c.incrementMs, c.clockMs), c.expectedMs);
    }
}

// UCI's budget in milliseconds for the classic search: the share of what the
// clock holds after Move Overhead, never more than three quarters of it, and
// no value (clock, increment, moves to go) can lift that cap.
TEST(UciBudget, ShareOfTheClockAfterTheOverheadWithinTheCap) {
    struct Case {
        std::int64_t clock, increment, movesToGo, overhead, expected;
    };
    const Case cases[] = {
        {1000, 0, 0, 30, 24},        // a fortieth of 970: the overhead comes off the clock, not the share
        {1500, 50, 0, 100, 71},      // 25 + 1400 / 30 (a short clock with an increment searches)
        {60000, 0, 0, 30, 1499},     // a fortieth
        {60000, 1000, 0, 30, 2499},  // half the increment and a thirtieth
        {500, 0, 1, 30, 235},        // the clock over the moves + 1
        {500, 0, 0, 0, 12},
        {3000, 2147483647, 0, 30, 2227},         // a huge increment meets the cap
        {3000, 0, INT64_MAX, 30, 0},             // moves to go held at 10000: 3000 / 10001 less the overhead
        {INT64_MAX, INT64_MAX, 0, 30, 3600000},  // an hour at most
        {-5, -5, -5, -5, 0},
        {100, 0, 0, 5000, 0},  // an overhead above the clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clock) + " " + std::to_string(c.increment) + " " + std::to_string(c.movesToGo) +
                     " " + std::to_string(c.overhead));
        EXPECT_EQ(budgetForClock(c.clock, c.increment, c.movesToGo, c.overhead), c.expected);
        EXPECT_LE(budgetForClock(c.clock, c.increment, c.movesToGo, c.overhead), std::max<std::int64_t>(0, c.clock));
    }
}

// The strong search's plan of a clock: the optimum it aims at and the maximum
// it may take, with the overhead taken once from the clock. Every clock of
// 100 ms or more gets a real search, and no plan passes the clock less the
// overhead.
TEST(ClockPlanTable, OptimumAndMaximumWithinTheClock) {
    struct Case {
        std::int64_t clock, increment, movesToGo, overhead, optimum, maximum;
    };
    const Case cases[] = {
        {10000, 100, 0, 20, 324, 1620},              // 10 s + 0.1 s: a fortieth of 9980 and 3/4 of the increment
        {1500, 50, 0, 100, 72, 360},                 // 1.5 s + 50 ms, a large overhead: still a real search
        {60000, 0, 0, 20, 1499, 7495},               // a minute, no increment
        {100, 0, 0, 20, 2, 10},                      // 100 ms: a search, not a move at once
        {100, 0, 0, 100, 1, 1},                      // nothing after the overhead: the first iteration only
        {3000, 0, 1, 20, 1490, 1490},                // the last move of a period: half of what is left
        {3000, 0, 2, 20, 1192, 1192},                // two to go: 2/5 of it
        {3000, 0, 40, 20, 74, 370},                  // forty to go, as without a number
        {300, 100, 0, 20, 82, 112},                  // a tiny clock with an increment: 2/5 of the clock at most
        {3000, 2147483647, 0, 20, 1192, 1192},       // a huge increment meets the cap
        {INT64_MAX, INT64_MAX, INT64_MAX, 0, 0, 0},  // held at the ranges (checked below)
        {-5, -5, -5, -5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clock) + " " + std::to_string(c.increment) + " " + std::to_string(c.movesToGo) +
                     " " + std::to_string(c.overhead));
        const ClockPlan plan = planClock(c.clock, c.increment, c.movesToGo, c.overhead);
        if (c.optimum != 0) {
            EXPECT_EQ(plan.optimumMs, c.optimum);
            EXPECT_EQ(plan.maximumMs, c.maximum);
        }
        EXPECT_GE(plan.optimumMs, 1);
        EXPECT_LE(plan.optimumMs, plan.maximumMs);
        const std::int64_t clock = std::min(std::max<std::int64_t>(c.clock, 0), kMaxClockMs);
        const std::int64_t overhead = std::min(std::max<std::int64_t>(c.overhead, 0), kMaxClockMs);
        EXPECT_LE(plan.maximumMs, std::max<std::int64_t>(clock - overhead, 1));
    }
}

// Over a range of clocks, the plan grows with the clock and the increment.
TEST(ClockPlanTable, MoreTimeNeverPlansLess) {
    for (std::int64_t increment : {0, 10, 100, 1000})
        for (std::int64_t movesToGo : {0, 1, 5, 40}) {
            ClockPlan last = planClock(0, increment, movesToGo, 20);
            for (std::int64_t clock = 50; clock <= 200000; clock = clock * 5 / 4) {
                const ClockPlan plan = planClock(clock, increment, movesToGo, 20);
                EXPECT_GE(plan.optimumMs, last.optimumMs) << clock << " " << increment << " " << movesToGo;
                EXPECT_GE(plan.maximumMs, last.maximumMs) << clock << " " << increment << " " << movesToGo;
                if (clock >= 100) {
                    EXPECT_GE(plan.optimumMs, 2) << clock;
                }
                last = plan;
            }
        }
}

// The search the limits name decides the rule: the strong search plans, the
// classic one takes its share as a fixed budget.
TEST(ClockPlanTable, EachSearchItsOwnRule) {
    SearchLimits strong;
    strong.method = SearchMethod::Strong;
    limitByClock(strong, 10000, 100, 0, 20);
    EXPECT_EQ(strong.timeBudgetMs, 1620);
    EXPECT_EQ(strong.optimumMs, 324);
    SearchLimits classic;
    classic.method = SearchMethod::Classic;
    limitByClock(classic, 10000, 100, 0, 20);
    EXPECT_EQ(classic.timeBudgetMs, budgetForClock(10000, 100, 0, 20));
    EXPECT_EQ(classic.optimumMs, kNoTimeLimit);
}

TEST(Level, FixedBudgetIgnoresTheClock) {
    timeControl = TimeControl{};
    setSecondsPerMove(10);  // "st 10"
    EXPECT_EQ(timeControl.budgetMs, 10000);
    EXPECT_EQ(budgetFromClock(123450), 10000);
}

}  // namespace

namespace {

// The whole engine run on input held in memory, as the fuzz targets drive it.
// All of it has arrived when the run starts, so a search hears every word
// that follows its command. With `pause`, the end of the input is not heard
// during a search: the last search runs to its end, and the run ends after it.
std::string runWithInput(const std::string& input, const char* mode = nullptr, bool pause = false) {
    setInputFromMemory(input.data(), input.size(), pause);
    char program[] = "torvo";
    char argument[16] = {};
    char* argv[] = {program, argument, nullptr};
    int argc = 1;
    if (mode) {
        std::snprintf(argument, sizeof argument, "%s", mode);
        argc = 2;
    }
    testing::internal::CaptureStdout();
    const int status = runEngine(argc, argv);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    return out;
}

TEST(EngineRun, RunsAgainFromTheStartUpStateOnNewInput) {
    const std::string first = runWithInput("e2e4 xboard\nprotover 2\nquit\n");
    EXPECT_NE(first.find("# Teclee ayuda para ver la lista de comandos.\n"), std::string::npos);
    EXPECT_NE(first.find("feature time=1"), std::string::npos);
    // The second run starts at the console again, from the start position.
    const std::string second = runWithInput("t\nadios\n");
    EXPECT_NE(second.find("Movimientos realizados: 0\n"), std::string::npos) << second;
    EXPECT_NE(second.find("# Gracias por jugar con Ulmaro."), std::string::npos);
    // The end of input ends the run as "quit" does.
    const std::string third = runWithInput("new\nforce\n", "xboard");
    EXPECT_EQ(third.find("Error"), std::string::npos) << third;
}

// The bounds a fuzz target puts on a run hold every search of it; without
// them the run searches as the program does.
TEST(EngineRun, BoundsHoldEverySearch) {
    const std::string input = "new\nsd 6\ngo\n";
    runBounds = RunBounds{1024, 2, 0};
    const std::string bounded = runWithInput(input, "xboard", true);
    runBounds = RunBounds{0, 0, 0};
    EXPECT_NE(bounded.find("\n2 "), std::string::npos) << bounded;
    EXPECT_EQ(bounded.find("\n3 "), std::string::npos) << bounded;
    EXPECT_NE(bounded.find("move "), std::string::npos) << bounded;
    const std::string unbounded = runWithInput(input, "xboard", true);
    EXPECT_NE(unbounded.find("\n6 "), std::string::npos) << unbounded;
}

// The time limits of every search of a run, as the search got them.
struct WatchedTimes {
    SearchKind kind;
    std::int64_t budgetMs, optimumMs;
};
std::vector<WatchedTimes> watchedTimes;

void watchTimes(const SearchLimits& limits) {
    watchedTimes.push_back({limits.kind, limits.timeBudgetMs, limits.optimumMs});
}

// The budget and the optimum of the engine's move for the clocks the protocols
// give (xboard's level, time, otim, st and sd; UCI's wtime, btime, winc, binc,
// movestogo and movetime), with both searches, to the millisecond: the time
// rules are defined in the units the protocols use, and no change of how the
// engine counts time may move them.
TEST(EngineRun, TimeLimitsOfTheClocks) {
    constexpr std::int64_t kNone = kNoTimeLimit;
    struct Case {
        const char* mode;
        const char* input;  // before the search of the engine's move
        std::int64_t budgetMs, optimumMs;
    };
    const Case cases[] = {
        // xboard, the classic search: a fixed time per move, or a share of the clock that "time" gives.
        {"xboard", "new\nst 10\ngo\n", 9990, kNone},
        {"xboard", "new\nst 5000\ngo\n", 3599990, kNone},
        {"xboard", "new\ngo\n", 3599990, kNone},
        {"xboard", "new\nsd 3\ngo\n", 3599990, kNone},
        {"xboard", "new\nlevel 40 5 0\ngo\n", 3599990, kNone},
        {"xboard", "new\nlevel 40 5 0\ntime 1000\notim 900\ngo\n", 7300, kNone},
        {"xboard", "new\nlevel 40 5 0\ntime 5\notim 900\ngo\n", 10, kNone},
        {"xboard", "new\nlevel 30 0:30 0\ntime 3000\notim 2000\ngo\n", 950, kNone},
        {"xboard", "new\nlevel 0 2 12\ntime 900\notim 900\ngo\n", 6290, kNone},
        {"xboard", "new\nlevel 0 0:05 0.05\ntime 500\notim 500\ngo\n", 170, kNone},
        {"xboard", "new\nlevel 0 1:30 0\ntime 9000\notim 9000\ngo\n", 2240, kNone},
        {"xboard", "new\nlevel 0 5 0\ntime -100\ngo\n", -10, kNone},
        {"xboard", "new\nlevel 0 5 0\ntime 30000\nst 7\ngo\n", 6990, kNone},
        {"xboard", "new\nhard\nlevel 40 5 0\ntime 1000\ngo\n", 7300, kNone},
        {"xboard", "option Move Overhead=500\nnew\nlevel 0 2 12\ntime 300\ngo\n", 1860, kNone},
        // xboard, the strong search: its plan of the clock, with the moves left in a period.
        {"xboard", "option Search=strong\nnew\nst 10\ngo\n", 9990, kNone},
        {"xboard", "option Search=strong\nnew\nlevel 40 5 0\ngo\n", 37495, 7499},
        {"xboard", "option Search=strong\nnew\nlevel 40 5 0\ntime 1000\notim 900\ngo\n", 1245, 249},
        {"xboard", "option Search=strong\nnew\nlevel 0 2 12\ntime 900\notim 900\ngo\n", 3592, 3592},
        {"xboard", "option Search=strong\nnew\nlevel 0 0:05 0.05\ntime 500\ngo\n", 805, 161},
        {"xboard", "option Search=strong\nnew\nlevel 0 0:05 0.05\ntime 7\ngo\n", 20, 20},
        {"xboard",
         "option Search=strong\nnew\nforce\nsetboard 4k3/8/8/8/8/8/8/4K2R w K - 0 39\nlevel 40 5 0\n"
         "time 1000\ngo\n",
         3992, 3992},
        // UCI, the strong search (its default): a movetime, or its plan of its side's clock.
        {"uci", "uci\nposition startpos\ngo movetime 1234\n", 1234, kNone},
        {"uci", "uci\nposition startpos\ngo movetime 99999999\n", 3600000, kNone},
        {"uci", "uci\nposition startpos\ngo depth 2\n", kNone, kNone},
        {"uci", "uci\nposition startpos\ngo wtime 10000 btime 9000 winc 100 binc 100\n", 1620, 324},
        {"uci", "uci\nposition startpos\ngo wtime 60000 btime 60000 movestogo 20\n", 14995, 2999},
        {"uci", "uci\nposition startpos\ngo wtime 3000 btime 3000 movestogo 1\n", 1490, 1490},
        {"uci", "uci\nposition startpos moves e2e4\ngo wtime 1000 btime 3000 winc 20 binc 50\n", 555, 111},
        {"uci", "uci\nposition startpos\ngo wtime 100 btime 100\n", 10, 2},
        {"uci", "uci\nsetoption name Move Overhead value 100\nposition startpos\ngo wtime 1500 winc 50\n", 360, 72},
        // UCI, the classic search: its share of the clock.
        {"uci", "uci\nsetoption name Search value classic\nposition startpos\ngo wtime 60000 winc 1000\n", 2499, kNone},
        {"uci", "uci\nsetoption name Search value classic\nposition startpos\ngo wtime 60000 btime 1\n", 1499, kNone},
        {"uci", "uci\nsetoption name Search value classic\nposition startpos\ngo wtime 500 movestogo 1\n", 240, kNone},
        {"uci", "uci\nsetoption name Search value classic\nposition startpos\ngo movetime 777\n", 777, kNone},
    };
    runBounds = RunBounds{1024, 1, 0};
    watchSearchLimits = watchTimes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        watchedTimes.clear();
        runWithInput(c.input, c.mode, true);
        ASSERT_FALSE(watchedTimes.empty());
        EXPECT_EQ(watchedTimes[0].kind, SearchKind::Move);
        EXPECT_EQ(watchedTimes[0].budgetMs, c.budgetMs);
        EXPECT_EQ(watchedTimes[0].optimumMs, c.optimumMs);
        // After "hard", xboard's engine ponders once it has moved: 36 s less a centisecond at most.
        const bool ponders = std::strstr(c.input, "hard\n") != nullptr;
        ASSERT_EQ(watchedTimes.size(), ponders ? 2u : 1u);
        if (ponders) {
            EXPECT_EQ(watchedTimes[1].kind, SearchKind::Ponder);
            EXPECT_EQ(watchedTimes[1].budgetMs, 35990);
            EXPECT_EQ(watchedTimes[1].optimumMs, kNone);
        }
    }
    watchSearchLimits = nullptr;
    runBounds = RunBounds{0, 0, 0};
}

// What xboard words do when they arrive while the engine thinks on its own
// move (here all of them are there at its first look at the input): "?"
// makes it move once it has a searched move, "quit" ends the run at once,
// the words that leave the game end the search without a move, settings are
// taken in, and every other word waits, in order, for the move. The end of
// input ends the run as "quit" does.
TEST(EngineRun, XboardWordsDuringTheEnginesSearch) {
    struct Case {
        const char* words;        // sent after "go" in a position with a mate in one
        const char* present;      // in the output, in this order ("" for none)
        const char* absent;       // not in the output ("" for none)
        bool endOfInput = false;  // the input ends after the words (otherwise it pauses)
    };
    const Case cases[] = {
        {"ping 1\nhint\n?\n", "move a1a8\npong 1\n", "Error"},
        {"post\nhard\ncomputer\notim 5\ntime 5\n.\n?\n", "move a1a8", "Error"},
        {"nopost\n?\n", "move a1a8", "Error"},
        {"ping 2\nquit\n", "", "move a1a8"},
        {"bogus\nping 3\nquit\n", "", "pong"},
        {"force\nping 4\n?\n", "pong 4\n", "move a1a8"},
        {"new\nping 5\n", "pong 5\n", "move a1a8"},
        {"result 1-0\ngo\nping 6\n", "Error (unknown command or illegal move): go\npong 6\n", "move a1a8"},
        {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nping 7\n", "pong 7\n", "move a1a8"},
        {"", "", "move a1a8", true},  // the end of input
        {"ping 9\n", "", "move a1a8", true},
        {"?\nbogus\nping 8\n", "move a1a8\n1-0 {White mates}\nError (unknown command or illegal move): bogus\npong 8\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string input = std::string(
                                      "new\nforce\nsetboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\n"
                                      "st 30\ngo\n") +
                                  c.words;
        const std::string out = runWithInput(input, "xboard", !c.endOfInput);
        std::size_t at = 0;
        for (std::string expected = c.present; !expected.empty();) {
            const std::size_t end = expected.find('\n');
            const std::string piece = expected.substr(0, end == std::string::npos ? end : end + 1);
            expected.erase(0, piece.size());
            at = out.find(piece, at);
            ASSERT_NE(at, std::string::npos) << "missing " << piece << " in\n" << out;
        }
        if (*c.absent) {
            EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
        }
    }
}

}  // namespace

namespace {

// Setting up a position for play: the console echo, the game history emptied,
// the game running again. A small table keeps the renewals quick.
class GameSetUp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
    void SetUp() override {
        savedBuckets_ = engineTable().buckets();
        resizeEngineTable(1024);
    }
    void TearDown() override {
        useProtocol(consoleProtocol());
        resizeEngineTable(savedBuckets_);
    }

    static std::string setUpOutput(const char* fen, bool* ok = nullptr) {
        testing::internal::CaptureStdout();
        bool result = setUpGame(fen);
        std::string out = testing::internal::GetCapturedStdout();
        if (ok) *ok = result;
        return out;
    }

  private:
    std::uint32_t savedBuckets_ = 0;
};

TEST_F(GameSetUp, ConsoleModeEchoesTheTextFirst) {
    useProtocol(consoleProtocol());
    struct Case {
        const char* fen;
        const char* output;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "# FEN 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"},
        // Text after a command word keeps its leading blank.
        {" 4k3/8/8/8/8/8/8/4K3 b - -", "# FEN  4k3/8/8/8/8/8/8/4K3 b - -\n"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1",
         "# FEN 4k3/8/8/8/8/8/8/4K3 x - - 0 1\n"
         "Error al importar posicion: mal definido el turno de juego.\n"},
        {"hola", "# FEN hola\nError al importar posicion: caracter no valido en posicion de piezas.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(c.output, setUpOutput(c.fen));
    }
    useProtocol(xboardProtocol());
    EXPECT_EQ("", setUpOutput("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
}

TEST_F(GameSetUp, SuccessEmptiesTheHistoryAndClearsGameOver) {
    useProtocol(xboardProtocol());
    ASSERT_TRUE(setUpBuiltinGame(0));
    for (const char* word : {"e2e4", "e7e5", "g1f3"}) {
        ASSERT_EQ(playUserMove(word), UserMove::Made) << word;
    }
    ASSERT_EQ(3, gamePosition().movesMade);
    markGameOver();
    ASSERT_TRUE(setUpGame("3k4/8/8/8/8/8/4P3/4K3 w - -"));
    EXPECT_EQ(0, gamePosition().movesMade);
    EXPECT_FALSE(game.gameOver);
    EXPECT_FALSE(takeBackMove());
}

TEST_F(GameSetUp, IndexOutsideTheListFailsSilentlyAndChangesNothing) {
    useProtocol(xboardProtocol());
    ASSERT_TRUE(setUpBuiltinGame(5));
    ASSERT_EQ(playUserMove("a8b8"), UserMove::Made);
    Position before;
    std::memcpy(&before, &gamePosition(), sizeof before);
    for (int n : {44, 45, -1, 1000}) {
        SCOPED_TRACE(n);
        for (Protocol& (*protocol)() : {consoleProtocol, xboardProtocol}) {
            useProtocol(protocol());
            testing::internal::CaptureStdout();
            bool ok = setUpBuiltinGame(n);
            EXPECT_EQ("", testing::internal::GetCapturedStdout());
            EXPECT_FALSE(ok);
            EXPECT_EQ(0, std::memcmp(&before, &gamePosition(), sizeof before));
        }
    }
    EXPECT_EQ(1, gamePosition().movesMade);
}

}  // namespace

namespace {

// A game of kMaxGamePlies half-moves, the knights out and home again (made by
// the game verbs alone, so that no draw by repetition ends it): the record has
// no room for another move.
class FullGameRecord : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
    void SetUp() override {
        savedBuckets_ = engineTable().buckets();
        resizeEngineTable(1024);
        useProtocol(xboardProtocol());
        resetGame();
        resetTimeControl();
        timeControl.maxDepth = 1;
        engineSearch().setInputHook(nullptr);
        ASSERT_TRUE(setUpBuiltinGame(0));
        const char* const knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (int i = 0; i < kMaxGamePlies; ++i) ASSERT_EQ(playUserMove(knights[i % 4]), UserMove::Made) << i;
        ASSERT_TRUE(gameRecordFull());
    }
    void TearDown() override {
        resetGame();
        ASSERT_TRUE(setUpBuiltinGame(0));  // an empty record for the tests that follow
        useProtocol(consoleProtocol());
        resizeEngineTable(savedBuckets_);
    }
    // The record as the fixture left it: every half-move kept, White to move.
    static void expectTheFullRecord() {
        EXPECT_EQ(recordCount(gameBoard()), kMaxGamePlies);
        EXPECT_EQ(gamePosition().side, White);
        EXPECT_EQ(gamePosition().key, 0x463b96181691fc9cULL);  // the start position
    }

  private:
    std::uint32_t savedBuckets_ = 0;
};

// A legal move is refused with the reason (xboard's words make a GUI take it
// back); an illegal one keeps the mode's usual reply; a take-back makes room.
TEST_F(FullGameRecord, TheNextMoveIsRefusedWithItsReason) {
    struct Case {
        Protocol& (*protocol)();
        const char* word;
        const char* reply;
    };
    const Case cases[] = {
        {consoleProtocol, "g1f3", "# Jugada rechazada: la partida ya tiene 12000 semijugadas.\n"},
        {consoleProtocol, "e2e5", "# Comando ilegal.\n"},
        {xboardProtocol, "g1f3", "Illegal move (game record full, 12000 half-moves): g1f3\n"},
        {xboardProtocol, "e2e5", "Error (unknown command or illegal move): e2e5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        useProtocol(c.protocol());
        testing::internal::CaptureStdout();
        const bool moved = c.protocol == consoleProtocol ? handleConsoleCommand(c.word) : handleXboardCommand(c.word);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.reply);
        EXPECT_FALSE(moved);
        expectTheFullRecord();
    }
    ASSERT_TRUE(takeBackMove());
    EXPECT_EQ(playUserMove("f6g8"), UserMove::Made);
    EXPECT_EQ(playUserMove("g1f3"), UserMove::RecordFull);
}

// The engine plays no move the record cannot keep: it says so and leaves the
// side to input.
TEST_F(FullGameRecord, TheEngineDoesNotMove) {
    struct Case {
        Protocol& (*protocol)();
        const char* output;
    };
    const Case cases[] = {
        {consoleProtocol, "# El ordenador no juega: la partida ya tiene 12000 semijugadas.\n"},
        {xboardProtocol, "tellusererror The game record is full (12000 half-moves): the engine does not move\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        useProtocol(c.protocol());
        engineTakesSideToMove();
        testing::internal::CaptureStdout();
        takeEngineTurn();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_TRUE(game.userPlays[White]);
        expectTheFullRecord();
    }
}

}  // namespace

namespace {

// The engine's move in a game: the book first, while the game is young. A
// one-record book for the start position (e2e4), written to a temporary file.
class BookMissTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
    void SetUp() override {
        resizeEngineTable(kMinHashBuckets);
        // One file per test: CTest runs the tests of this fixture in parallel processes.
        path = testing::TempDir() + "torvo_miss_book_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
               ".bin";
        unsigned char record[16] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91,
                                    0xfc, 0x9c, 0x03, 0x1c,  // e2e4: from e2 (file 4, rank 1), to e4
                                    0x00, 0x01, 0,    0,    0,    0};
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(record, 1, sizeof record, f);
        std::fclose(f);
        ASSERT_TRUE(openBookFile(path.c_str()));
        useProtocol(xboardProtocol());
        resetGame();
        resetTimeControl();
        timeControl.maxDepth = 1;
        // The searches here listen to nothing: a run of the engine before them
        // (in the same process) may have left its input ended, which quits.
        engineSearch().setInputHook(nullptr);
    }
    void TearDown() override {
        useProtocol(consoleProtocol());
        openBookFile((testing::TempDir() + "torvo_no_such_book.bin").c_str());
        std::remove(path.c_str());
    }
    // Plays the engine's move in the position and returns its text.
    static std::string engineMoveIn(const char* fen, std::string* output = nullptr) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(installGame(fen));
        takeEngineTurn();
        std::string out = testing::internal::GetCapturedStdout();
        if (output) *output = out;
        const std::size_t at = out.find("move ");
        return at == std::string::npos ? "" : out.substr(at + 5, out.find('\n', at) - at - 5);
    }
    std::string path;
};

TEST_F(BookMissTest, FourMissesStopAskingTheBookUntilANewGame) {
    EXPECT_EQ(engineMoveIn(builtinPositions[0]), "e2e4");
    EXPECT_EQ(game.bookMisses, 0);

    for (int miss = 1; miss <= 4; ++miss) {
        engineMoveIn(builtinPositions[3]);
        EXPECT_EQ(game.bookMisses, miss);
    }
    std::string out;
    engineMoveIn(builtinPositions[0], &out);
    EXPECT_EQ(out.find("Bookmoves"), std::string::npos) << out;
    EXPECT_EQ(game.bookMisses, 4);

    testing::internal::CaptureStdout();
    newGame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(game.bookMisses, 0);
    EXPECT_EQ(engineMoveIn(builtinPositions[0], &out), "e2e4");
    EXPECT_EQ(out, "1 0 0 0 Bookmoves: e2e4(100%) \nmove e2e4\n");
}

TEST_F(BookMissTest, ABookMoveThatLeavesTheKingInCheckIsNotPlayed) {
    const char* fen = "4k3/8/8/8/8/8/8/r2BK3 w - - 0 1";  // the bishop on d1 is pinned
    ASSERT_TRUE(installGame(fen));
    unsigned char record[16] = {};
    for (int i = 0; i < 8; ++i) record[i] = static_cast<unsigned char>(pos.key >> (56 - 8 * i));
    const int move = (4 + 8 * 1) | (3 << 6);  // d1e2: to e2, from d1
    record[8] = static_cast<unsigned char>(move >> 8);
    record[9] = static_cast<unsigned char>(move & 0xFF);
    record[11] = 1;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(record, 1, sizeof record, f);
    std::fclose(f);
    ASSERT_TRUE(openBookFile(path.c_str()));

    const std::string played = engineMoveIn(fen);
    EXPECT_NE(played, "");
    EXPECT_NE(played, "d1e2");
    EXPECT_EQ(game.bookMisses, 1);
}

}  // namespace

namespace {

TEST(ThinkingOutput, ConsoleColumnWidths) {
    struct {
        std::uint64_t nodes;
        const char* text;
    } nodeCases[] = {
        {21, "       21"},      {999999, "   999999"},   {1000000, "    1000K"},
        {9999999, "    9999K"}, {10000000, "      10M"}, {1234567890, "    1234M"},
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
        {0, "     0cs"},    {734, "   734cs"},  {999, "   999cs"},  {1000, "     10s"},
        {2345, "     23s"}, {5999, "     59s"}, {6005, "   1m00s"}, {7000, "   1m10s"},
    };
    for (const auto& c : timeCases) {
        formatTime(c.cs, buf);
        EXPECT_STREQ(buf, c.text);
    }
}

// With several lines every UCI line names its line, a fail high's too (a GUI
// files a line without a number as line 1 and reads its bound as a score).
TEST(ThinkingOutput, UciLinesOfSeveralAreNumbered) {
    ASSERT_TRUE(setPosition(builtinPositions[0]));
    const bool showWdl = false;
    UciThinking thinking(showWdl);
    const Move pv[1] = {legalMove("e2e4")};
    IterationReport r{};
    r.depth = 7;
    r.pv = pv;
    r.pvLength = 1;
    r.cutoffMove = pv[0];
    r.line = 1;
    struct Case {
        int lines;
        bool failHigh;
        const char* expected;
    };
    const Case cases[] = {
        {3, true, "info depth 7 seldepth 0 multipv 1 score cp 0 lowerbound "},
        {3, false, "info depth 7 seldepth 0 multipv 1 score cp 0 nodes "},
        {1, true, "info depth 7 seldepth 0 score cp 0 lowerbound "},
    };
    for (const Case& c : cases) {
        r.lines = c.lines;
        testing::internal::CaptureStdout();
        if (c.failHigh)
            thinking.failHigh(r);
        else
            thinking.iteration(r);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out;
    }
}

// xboard's thinking lines: depth, score, time, nodes, the line and the mate
// mark; "nopost" silences them.
TEST(ThinkingOutput, XboardLinesFollowPost) {
    ASSERT_TRUE(setPosition("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1"));
    resizeEngineTable(kMinHashBuckets);
    XboardThinking thinking;
    engineSearch().setReporter(&thinking);
    SearchLimits limits;
    limits.maxDepth = 3;
    testing::internal::CaptureStdout();
    const SearchResult r = engineSearch().think(testBoard, limits);
    std::string out = testing::internal::GetCapturedStdout();
    char move[8];
    const std::string expectedEnd = std::string(" ") + moveText(r.bestMove, move) + "#\n";
    EXPECT_EQ(out.rfind("1 9999 ", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - expectedEnd.size()), expectedEnd) << out;

    thinking.setPosting(false);
    testing::internal::CaptureStdout();
    engineSearch().think(testBoard, limits);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    engineSearch().setReporter(nullptr);
}

}  // namespace

namespace {

// xboard's "memory" and UCI's Hash size the table in MiB, held at 1 to 4096;
// a run's bounds (a fuzz target's) hold every table whatever is asked.
TEST(EngineRun, TableSizesAreHeldInRange) {
    struct Case {
        const char* input;
        const char* mode;
        std::uint32_t buckets;  // the table afterwards
    };
    const Case cases[] = {
        {"memory 1\nquit\n", "xboard", 16384},  // 1 MiB: 2^14 buckets of 48 bytes
        {"memory 0\nquit\n", "xboard", 16384},
        {"memory -5\nquit\n", "xboard", 16384},
        {"uci\nsetoption name Hash value 2\nquit\n", "uci", 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        runWithInput(c.input, c.mode);
        EXPECT_EQ(engineTable().buckets(), c.buckets);
    }
    runBounds = RunBounds{1024, 0, 0};
    runWithInput("memory 166666\nquit\n", "xboard");
    EXPECT_EQ(engineTable().buckets(), 1024u);
    runWithInput("uci\nsetoption name Hash value 4096\nquit\n", "uci");
    EXPECT_EQ(engineTable().buckets(), 1024u);
    runBounds = RunBounds{0, 0, 0};
}

}  // namespace

// A limited strength and a mate search play with the classic search, whose levels and mate
// depths were measured; full strength plays with the search chosen.
TEST(EngineOptions, ALimitedStrengthOrAMateSearchPlaysWithTheClassicSearch) {
    constexpr SearchAim M = SearchAim::Move, Mate = SearchAim::Mate;
    struct Case {
        SearchMethod chosen;
        bool limit;
        int elo;
        SearchAim aim;
        SearchMethod expected;
    } cases[] = {
        {SearchMethod::Strong, false, 1600, M, SearchMethod::Strong},
        {SearchMethod::Strong, true, 1600, M, SearchMethod::Classic},
        {SearchMethod::Strong, true, kMinElo, M, SearchMethod::Classic},
        {SearchMethod::Strong, true, kMaxElo, M, SearchMethod::Strong},  // the top of the scale is full strength
        {SearchMethod::Classic, true, 1600, M, SearchMethod::Classic},
        {SearchMethod::Classic, false, 1600, M, SearchMethod::Classic},
        {SearchMethod::Strong, false, 1600, Mate, SearchMethod::Classic},
        {SearchMethod::Strong, true, kMaxElo, Mate, SearchMethod::Classic},
        {SearchMethod::Classic, false, 1600, Mate, SearchMethod::Classic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.chosen) << " " << c.limit << " " << c.elo << " " << int(c.aim));
        resetEngineOptions();
        setSearchMethod(c.chosen);
        setLimitStrength(c.limit);
        setElo(c.elo);
        SearchLimits limits;
        applyEngineOptions(limits, c.aim);
        EXPECT_EQ(limits.method, c.expected);
    }
    resetEngineOptions();
}
