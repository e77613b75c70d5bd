#include <gtest/gtest.h>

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
        LevelCase{"40", "5", "0", 1000, 731},      // a share of the period, whatever the clock
        LevelCase{"40", "5", "0", 5, 731},
        LevelCase{"0", "2", "12", 900, 630},       // half the increment and a thirtieth
        LevelCase{"0", "5", "0", 800, 20},         // a fortieth without increment
        LevelCase{"0", "0:05", "0.05", 500, 18},   // what xboard sends for 5 s + 0.05 s
        LevelCase{"0", "1:30", "0", 9000, 225},
        LevelCase{"0", "2", "0.5", 3000, 125},     // 25 + 100
        LevelCase{"30", "0:30", "0", 3000, 96}));  // 3000 / 31

TEST(Level, UnreadableValuesChangeNothing) {
    const char* bad[][3] = {{"x", "5", "0"}, {"40", "five", "0"}, {"40", "5", "1s"},
                            {"40", "5:", "0"}, {"-1", "5", "0"}, {"0", "5", "-2"}};
    for (const auto& words : bad) {
        timeControl = TimeControl{};
        timeControl.kind = TimeControlKind::FixedBudget;
        timeControl.levelSeconds = 77;
        EXPECT_FALSE(applyLevel(words[0], words[1], words[2])) << words[0] << " " << words[1];
        EXPECT_EQ(timeControl.kind, TimeControlKind::FixedBudget);
        EXPECT_EQ(timeControl.levelSeconds, 77);
    }
}

TEST(Level, FixedBudgetIgnoresTheClock) {
    timeControl = TimeControl{};
    setSecondsPerMove(10);  // "st 10"
    EXPECT_EQ(timeControl.timeBudget, 1000);
    EXPECT_EQ(budgetFromClock(12345), 1000);
}

}  // namespace
