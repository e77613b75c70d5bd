#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/platform.h"
#include "frontend/loop.h"
#include "frontend/runbounds.h"
#include "frontend/timecontrol.h"

namespace {

struct LevelCase {
    const char* moves;
    const char* base;
    const char* increment;
    int clockCs;
    int expectedBudget;
};

class LevelBudget : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelBudget, TimeGivesTheBudgetOfTheControl) {
    const LevelCase& c = GetParam();
    timeControl = TimeControl{};
    timeControl.timeBudget = 500;
    ASSERT_TRUE(applyLevel(c.moves, c.base, c.increment));
    EXPECT_EQ(timeControl.maxDepth, 64);
    EXPECT_EQ(budgetFromClock(c.clockCs), c.expectedBudget);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, LevelBudget,
    ::testing::Values(
        LevelCase{"40", "5", "0", 1000, 731},      // a share of the period,
        LevelCase{"40", "5", "0", 5, 1},           // but never more than 3/4 of the clock after 30 ms
        LevelCase{"0", "2", "12", 900, 630},       // half the increment and a thirtieth
        LevelCase{"0", "5", "0", 800, 20},         // a fortieth without increment
        LevelCase{"0", "0:05", "0.05", 500, 18},   // what xboard sends for 5 s + 0.05 s
        LevelCase{"0", "1:30", "0", 9000, 225},
        LevelCase{"0", "2", "0.5", 3000, 125},     // 25 + 100
        LevelCase{"30", "0:30", "0", 3000, 96},    // 3000 / 31
        LevelCase{"0", "2", "12", 300, 222},       // 600 + 10, held at (3000 - 30) * 3 / 4 ms
        // Huge values are held at their ranges instead of overflowing.
        LevelCase{"40", "400000", "0", 100, 72},
        LevelCase{"40", "400000", "0", 2000000000, 21073170},  // 100 days: 864,000,000 cs / 41
        LevelCase{"0", "99999999999:99999999999", "86400", 500, 372},
        LevelCase{"0", "1", "2147483647", 300, 222},  // an increment held at a day
        LevelCase{"99999999999", "5", "0", 1000, 2},  // 10000 moves at most: 30000 / 10001
        LevelCase{"0", "5", "0", -100, 0},         // a clock below zero holds nothing
        LevelCase{"+40", "+5:+00", "+0", 1000, 731}));

TEST(Level, UnreadableValuesChangeNothing) {
    const char* bad[][3] = {{"x", "5", "0"}, {"40", "five", "0"}, {"40", "5", "1s"},
                            {"40", "5:", "0"}, {"-1", "5", "0"}, {"0", "5", "-2"},
                            {"0", "5", "nan"}, {"0", "5", "inf"}};
    for (const auto& words : bad) {
        timeControl = TimeControl{};
        timeControl.kind = TimeControlKind::FixedBudget;
        timeControl.levelSeconds = 77;
        EXPECT_FALSE(applyLevel(words[0], words[1], words[2])) << words[0] << " " << words[1];
        EXPECT_EQ(timeControl.kind, TimeControlKind::FixedBudget);
        EXPECT_EQ(timeControl.levelSeconds, 77);
    }
}

// The budget arithmetic the time rules share: 64-bit, every argument held at
// its range, and never more than three quarters of the clock after the reserve.
TEST(PlanBudget, StaysWithinTheClockCapForAnyArguments) {
    struct Case {
        std::int64_t time, parts, increment, clock;
        int expected;
    };
    const Case cases[] = {
        {9000, 40, 0, 9000, 225},
        {9000, 30, 1200, 9000, 900},
        {9000, 30, 1200, 100000, 900},
        {9000, 0, 0, 100000, 9000},   // no parts count as one
        {9000, -5, 0, 100000, 9000},
        {-9000, 30, -1200, 9000, 0},
        {INT64_MAX, 1, INT64_MAX, INT64_MAX, int((kMaxClockCs * 10 - 30) * 3 / 4 / 10)},
        {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, 0},
        {INT64_MAX, 1, 0, 700, 522},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.parts) + " " +
                     std::to_string(c.increment) + " " + std::to_string(c.clock));
        EXPECT_EQ(planBudget(c.time, c.parts, c.increment, c.clock), c.expected);
    }
}

// UCI's budget in milliseconds: the share of the clock less Move Overhead,
// never more than three quarters of what the clock holds after it, and no
// value (clock, increment, moves to go) can lift that cap.
TEST(UciBudget, ShareOfTheClockLessTheOverheadWithinTheCap) {
    struct Case {
        std::int64_t clock, increment, movesToGo, overhead, expected;
    };
    const Case cases[] = {
        {1000, 0, 0, 30, 0},            // 25 - 30: nothing planned (the first iteration still runs)
        {60000, 0, 0, 30, 1470},        // a fortieth
        {60000, 1000, 0, 30, 2470},     // half the increment and a thirtieth
        {500, 0, 1, 30, 220},           // the clock over the moves + 1
        {500, 0, 0, 0, 12},
        {3000, 2147483647, 0, 30, 2227},          // a huge increment meets the cap
        {3000, 0, INT64_MAX, 30, 0},    // moves to go held at 10000: 3000 / 10001 less the overhead
        {INT64_MAX, INT64_MAX, 0, 30, 3600000},   // an hour at most
        {-5, -5, -5, -5, 0},
        {100, 0, 0, 5000, 0},           // an overhead above the clock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clock) + " " + std::to_string(c.increment) + " " +
                     std::to_string(c.movesToGo) + " " + std::to_string(c.overhead));
        EXPECT_EQ(budgetForClock(c.clock, c.increment, c.movesToGo, c.overhead), c.expected);
        EXPECT_LE(budgetForClock(c.clock, c.increment, c.movesToGo, c.overhead),
                  std::max<std::int64_t>(0, c.clock));
    }
}

TEST(Level, FixedBudgetIgnoresTheClock) {
    timeControl = TimeControl{};
    setSecondsPerMove(10);  // "st 10"
    EXPECT_EQ(timeControl.timeBudget, 1000);
    EXPECT_EQ(budgetFromClock(12345), 1000);
}

}  // namespace

namespace {

// The whole engine run on input held in memory, as the fuzz targets drive it.
std::string runWithInput(const std::string& input, const char* mode = nullptr) {
    setInputFromMemory(input.data(), input.size());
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
    const std::string input = "new\nsd 6\ngo\nforce\nquit\n";
    runBounds = RunBounds{1024, 2, 0};
    const std::string bounded = runWithInput(input, "xboard");
    runBounds = RunBounds{0, 0, 0};
    EXPECT_NE(bounded.find("\n2 "), std::string::npos) << bounded;
    EXPECT_EQ(bounded.find("\n3 "), std::string::npos) << bounded;
    EXPECT_NE(bounded.find("move "), std::string::npos) << bounded;
    const std::string unbounded = runWithInput(input, "xboard");
    EXPECT_NE(unbounded.find("\n6 "), std::string::npos) << unbounded;
}

}  // namespace
