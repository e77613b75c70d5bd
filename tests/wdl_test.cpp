#include <gtest/gtest.h>

#include <string>

#include "core/fen.h"
#include "core/position.h"
#include "frontend/engine/options.h"
#include "frontend/output/ucithinking.h"
#include "frontend/output/wdl.h"
#include "search/search.h"
#include "tests/fixtures.h"

namespace {
constexpr int kStartMaterial = 78;
constexpr int kRookEndingMaterial = 8;  // a rook and a pawn each (8/5k2/... in the tests below)

bool sameChances(const Wdl& a, const Wdl& b) { return a.win == b.win && a.draw == b.draw && a.loss == b.loss; }

std::string text(const Wdl& c) {
    return std::to_string(c.win) + " " + std::to_string(c.draw) + " " + std::to_string(c.loss);
}
}  // namespace

// The figures of bench/wdl-fit.py's model with the constants it printed: the
// C++ function computes the same curve (scale of the material, signs, rounding).
TEST(WdlModel, MatchesTheFittedModel) {
    struct Case {
        int score, material;
        Wdl expected;
    };
    // The last case: more than the start's material (promotions) counts as the start's.
    const Case cases[] = {
        {0, 78, {391, 218, 391}},   {100, 78, {500, 208, 292}}, {0, 8, {119, 762, 119}},  {100, 8, {220, 719, 61}},
        {-250, 40, {50, 113, 837}}, {300, 20, {754, 231, 15}},  {0, 90, {391, 218, 391}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameChances(wdlOf(c.score, c.material), c.expected))
            << c.score << " cp, material " << c.material << ": " << text(wdlOf(c.score, c.material));
}

// Over scores and materials: the figures sum to 1000, the win grows and the loss
// falls with the score, and the other side's score gives the figures reversed.
TEST(WdlModel, SumsMonotoneAndSymmetric) {
    for (int material = 0; material <= kStartMaterial; material += 2) {
        Wdl previous = wdlOf(-3000, material);
        for (int score = -3000; score <= 3000; score += 10) {
            const Wdl c = wdlOf(score, material);
            EXPECT_EQ(c.win + c.draw + c.loss, 1000) << score << " " << material;
            EXPECT_GE(c.win, 0);
            EXPECT_GE(c.draw, 0);
            EXPECT_GE(c.loss, 0);
            EXPECT_GE(c.win, previous.win) << score << " " << material;
            EXPECT_LE(c.loss, previous.loss) << score << " " << material;
            const Wdl other = wdlOf(-score, material);
            EXPECT_TRUE(sameChances(other, Wdl{c.loss, c.draw, c.win})) << score << " " << material;
            previous = c;
        }
    }
}

TEST(WdlModel, MateScoresAreSureResults) {
    for (int material : {0, kRookEndingMaterial, kStartMaterial}) {
        for (int plies : {1, 2, 30}) {
            EXPECT_TRUE(sameChances(wdlOf(kMateScore - plies, material), Wdl{1000, 0, 0}));
            EXPECT_TRUE(sameChances(wdlOf(-(kMateScore - plies), material), Wdl{0, 0, 1000}));
        }
        // The largest score that is no mate is held at the fit's clip: nearly a sure win still.
        EXPECT_GE(wdlOf(kMateBound, material).win, 990);
    }
}

// As the fit says: at an equal score an ending with few pieces is mostly drawn
// and the opening mostly decided; a pawn more wins more often with the pieces on.
TEST(WdlModel, FewerPiecesMoreDraws) {
    EXPECT_GT(wdlOf(0, kRookEndingMaterial).draw, 600);
    EXPECT_LT(wdlOf(0, kStartMaterial).draw, 300);
    EXPECT_GT(wdlOf(0, kRookEndingMaterial).draw, wdlOf(0, 40).draw);
    EXPECT_GT(wdlOf(0, 40).draw, wdlOf(0, kStartMaterial).draw);
    EXPECT_GT(wdlOf(100, kStartMaterial).win, wdlOf(100, kRookEndingMaterial).win + 200);
}

TEST(WdlModel, MaterialUnitsOfBothSides) {
    struct Case {
        const char* fen;
        int units;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kStartMaterial},
        {"8/5k2/8/8/8/2K5/4P3/8 w - - 0 1", 1},
        {"8/5pk1/8/8/8/8/r4PK1/1R6 w - - 0 1", 12},
        {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 18},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 0},
    };
    initEngineTables();
    for (const Case& c : cases) {
        Position p;
        ASSERT_EQ(parseFen(c.fen, p), FenError::None) << c.fen;
        EXPECT_EQ(materialUnits(p), c.units) << c.fen;
    }
}

// UCI_ShowWDL puts " wdl W D L" after the score and its bound, from the
// material of the position searched (here another than the game's, as after a
// ponder move); off, there is none.
TEST(WdlModel, UciLinesCarryTheChancesAfterTheBound) {
    initEngineTables();
    Position root;
    ASSERT_EQ(parseFen("8/5pk1/6p1/8/8/6P1/r4PK1/1R6 w - - 0 1", root), FenError::None);
    ASSERT_TRUE(setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    const Move pv[1] = {legalMove("e2e4")};
    IterationReport r{};
    r.depth = 9;
    r.score = 35;
    r.pv = pv;
    r.pvLength = 1;
    r.cutoffMove = pv[0];
    r.line = 1;
    r.lines = 1;
    r.root = &root;
    const std::string chances = " wdl " + text(wdlOf(35, materialUnits(root))) + " nodes ";
    struct Case {
        bool on, failHigh;
        std::string expected;
    };
    const Case cases[] = {
        {true, false, "info depth 9 seldepth 0 score cp 35" + chances},
        {true, true, "info depth 9 seldepth 0 score cp 35 lowerbound" + chances},
        {false, false, "info depth 9 seldepth 0 score cp 35 nodes "},
        {false, true, "info depth 9 seldepth 0 score cp 35 lowerbound nodes "},
    };
    UciThinking thinking(engineOptions.showWdl);
    for (const Case& c : cases) {
        findOption("UCI_ShowWDL")->set(c.on ? "true" : "false");
        testing::internal::CaptureStdout();
        if (c.failHigh)
            thinking.failHigh(r);
        else
            thinking.iteration(r);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind(c.expected, 0), 0u) << out;
    }
    findOption("UCI_ShowWDL")->set("false");
}
