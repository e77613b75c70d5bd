// The strong evaluation and its tuner: the score is the linear model the tuner
// fits, seen alike from either colour; the features count what they name; the
// tuner finds weights and a scale it was given in its targets, and its header
// reads back as the numbers it fitted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eval/strong/features.h"
#include "eval/strong/strongeval.h"
#include "eval/strong/weights.h"
#include "fixtures.h"
#include "frontend/tune/run.h"
#include "tools/tune.h"

namespace {
// The legal moves of b's position.
std::vector<Move> legalMovesOf(Board& b) {
    MoveEntry moves[kMaxMovesPerPly];
    const int n = generateMoves(b.pos, moves);
    std::vector<Move> legal;
    for (int i = 0; i < n; ++i) {
        if (!makeMove(b, moves[i].move)) continue;
        takeBack(b);
        legal.push_back(moves[i].move);
    }
    return legal;
}

using namespace strongeval;

StrongEvalState& strongState() {
    static StrongEvalState* state = new StrongEvalState();
    return *state;
}

Position parsed(const char* fen) {
    initEngineTables();
    Position p;
    EXPECT_EQ(FenError::None, parseFen(fen, p)) << fen;
    return p;
}

// The same position with the board turned round and the colours swapped.
std::string mirrored(const std::string& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::string rank;
    for (char ch : placement + "/") {
        if (ch == '/') {
            ranks.insert(ranks.begin(), rank);
            rank.clear();
        } else {
            rank += char(std::isalpha(static_cast<unsigned char>(ch))
                             ? (std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch))
                             : ch);
        }
    }
    std::string out;
    for (const std::string& r : ranks) out += (out.empty() ? "" : "/") + r;
    std::string swapped;
    for (char ch : castling) swapped += char(ch == '-' ? ch : std::isupper(ch) ? std::tolower(ch) : std::toupper(ch));
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    return out + (side == "w" ? " b " : " w ") + swapped + " " + ep + rest;
}

// The score the weights give to the features, computed here from the
// definition: each sum tapered by the phase, the endgame one scaled.
int dotProduct(const StrongFeatures& f, int side) {
    if (f.drawn) return 0;
    long long mg = 0, eg = 0;
    for (int i = 0; i < kFeatureCount; ++i) {
        mg += f.coefficient[i] * strongweights::kWeights[i][0];
        eg += f.coefficient[i] * strongweights::kWeights[i][1];
    }
    long long score = (mg * f.phase * kFullScale + eg * (kMaxPhase - f.phase) * f.scale) / (kMaxPhase * kFullScale);
    if (score > kScoreLimit) score = kScoreLimit;
    if (score < -kScoreLimit) score = -kScoreLimit;
    return int(side == White ? score : -score);
}

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/3P1B2/2PB1N2/PP1N1PPP/R2Q1RK1 b - - 3 10",
    "2r3k1/5ppp/p3p3/1p1pP3/3P1P2/P1R3P1/1P4KP/8 w - - 0 30",
    "8/5k2/8/3P4/8/8/5K2/8 w - - 0 50",
    "8/1P6/8/8/8/6k1/8/K7 b - - 0 60",
    "4k3/8/8/2b5/8/4B3/3P1P2/4K3 w - - 0 40",
    "8/8/4k3/8/8/3RK3/8/2r5 w - - 0 70",
    "8/8/4k3/8/8/3NK3/8/8 b - - 0 70",
    "6k1/5ppp/8/8/8/8/q4PPP/1R4K1 w - - 0 25",
    "r3k2r/1pp2ppp/p1n5/4q3/2B1n3/2N5/PPP2PPP/R2QR1K1 w kq - 0 12",
    "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1",
};

class StrongEvalPosition : public ::testing::TestWithParam<const char*> {};

TEST_P(StrongEvalPosition, ScoreIsTheFeaturesTimesTheWeights) {
    const Position p = parsed(GetParam());
    StrongFeatures features;
    strongFeatures(p, features);
    const int expected = dotProduct(features, p.side);
    EXPECT_EQ(expected, evaluateStrong(p, strongState()));
    // A second call reads the score from the cache.
    EXPECT_EQ(expected, evaluateStrong(p, strongState()));
}

TEST_P(StrongEvalPosition, MirroredPositionScoresTheSameForTheSideToMove) {
    const Position p = parsed(GetParam());
    const std::string other = mirrored(GetParam());
    const Position q = parsed(other.c_str());
    EXPECT_EQ(evaluateStrong(p, strongState()), evaluateStrong(q, strongState())) << other;
    StrongFeatures a, b;
    strongFeatures(p, a);
    strongFeatures(q, b);
    for (int i = 0; i < kFeatureCount; ++i) EXPECT_EQ(a.coefficient[i], -b.coefficient[i]) << strongFeatureName(i);
}

INSTANTIATE_TEST_SUITE_P(Table, StrongEvalPosition, ::testing::ValuesIn(kPositions));

class StrongEvalBuiltin : public ::testing::TestWithParam<int> {};

TEST_P(StrongEvalBuiltin, ScoreIsTheDotProductAndMirrorsExactly) {
    const Position p = parsed(builtinPositions[GetParam()]);
    StrongFeatures features;
    strongFeatures(p, features);
    EXPECT_EQ(dotProduct(features, p.side), evaluateStrong(p, strongState()));
    const std::string other = mirrored(builtinPositions[GetParam()]);
    EXPECT_EQ(evaluateStrong(p, strongState()), evaluateStrong(parsed(other.c_str()), strongState())) << other;
}

INSTANTIATE_TEST_SUITE_P(All, StrongEvalBuiltin, ::testing::Range(0, kBuiltinPositionCount));

// A feature's coefficient (White's count minus Black's) in a position.
struct CoefficientCase {
    const char* fen;
    int feature;
    int expected;
};

const CoefficientCase kCoefficients[] = {
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", kMaterial + Pawn - 1, 1},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", kPassed + 1, 1},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", kIsolated, 1},
    {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", kDoubled, 2},
    {"4k3/8/8/8/8/8/3PP3/4K3 w - - 0 1", kPhalanx, 2},
    {"4k3/8/8/8/8/4P3/3P4/4K3 w - - 0 1", kDefended, 1},
    {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", kPassed + 1, 0},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", kPassedFree + 6, 1},
    {"4n3/4P3/8/8/8/8/k7/4K3 w - - 0 1", kPassedFree + 6, 0},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", kPassedOwnKing + 6, 7},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", kPassedEnemyKing + 6, 6},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", kBishopPair, 1},
    {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", kRookHalfOpen, 1},
    {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", kRookOpen, 0},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", kRookOpen, 1},
    {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", kRookOpen, 0},
    {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", kPawnThreat, 1},
    {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", kHangingPiece, 1},
    {"4k3/8/4p3/3n4/8/8/8/3RK3 w - - 0 1", kHangingPiece, 0},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", kTempo, 1},
    {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", kTempo, -1},
    {"6k1/8/8/7Q/8/8/8/4K3 w - - 0 1", kKingZoneAttacks + 3, 3},
    {"6k1/8/8/7Q/8/8/8/4K3 w - - 0 1", kKingAttackers, 1},
    {"6k1/8/8/7Q/8/8/8/4K3 w - - 0 1", kRookOpen, 0},
    {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", kShelterNear, 0},
    {"6k1/5ppp/8/8/8/8/6PP/5RK1 w - - 0 1", kShelterNear, -1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kKnightMobility + 2, 0},
    {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", kKnightMobility + 3, 1},
};

// The endgame scale of a few kinds of material.
struct ScaleCase {
    const char* fen;
    int scale;
};

const ScaleCase kScales[] = {
    {"4k3/8/8/3b4/8/4B3/3P1P2/4K3 w - - 0 1", kFullScale / 2},  // bishops of opposite colours
    {"4k3/8/8/2b5/8/4B3/3P1P2/4K3 w - - 0 1", kFullScale},      // of the same colour
    {"4k3/8/8/8/8/3RK3/8/2b5 w - - 0 1", kFullScale / 4},       // a rook against a bishop
    {"4k3/8/8/8/8/3QK3/8/2r5 w - - 0 1", kFullScale},           // a queen against a rook
    {"4k3/8/8/8/8/3NK3/8/8 w - - 0 1", kFullScale / 4},         // a lone knight
    {"4k3/pppp4/8/8/8/3NK3/8/8 w - - 0 1", kFullScale},         // a knight against four pawns
};

class StrongEvalScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(StrongEvalScale, DrawishMaterialScalesTheEndgame) {
    EXPECT_EQ(GetParam().scale, endgameScale(parsed(GetParam().fen))) << GetParam().fen;
    EXPECT_EQ(GetParam().scale, endgameScale(parsed(mirrored(GetParam().fen).c_str()))) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Table, StrongEvalScale, ::testing::ValuesIn(kScales));

class StrongEvalCoefficient : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(StrongEvalCoefficient, CountsWhatItNames) {
    const CoefficientCase& c = GetParam();
    StrongFeatures features;
    strongFeatures(parsed(c.fen), features);
    EXPECT_EQ(c.expected, features.coefficient[c.feature]) << c.fen << ": " << strongFeatureName(c.feature);
}

INSTANTIATE_TEST_SUITE_P(Table, StrongEvalCoefficient, ::testing::ValuesIn(kCoefficients));

// Positions of random games from the start, a few per game, deterministic.
std::vector<Position> randomPositions(int games, std::uint64_t seed) {
    initEngineTables();
    std::vector<Position> out;
    std::vector<Position> records(200);
    std::uint64_t state = seed;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state >> 33);
    };
    for (int g = 0; g < games; ++g) {
        Board b;
        startBoard(b, parsed(builtinPositions[0]), records.data(), int(records.size()));
        const int plies = 8 + int(next() % 50);
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<Move> legal = legalMovesOf(b);
            if (legal.empty()) break;
            makeMove(b, legal[next() % legal.size()]);
            if (ply >= 6 && ply % 4 == 0 && !b.pos.inCheck && !bareMaterial(b.pos)) out.push_back(b.pos);
        }
    }
    return out;
}

TEST(StrongTuner, FindsTheScaleAndTheWeightsItsTargetsWereMadeWith) {
    const std::vector<Position> positions = randomPositions(400, 12345);
    ASSERT_GT(positions.size(), 1500u);
    // The true weights: the built-in ones with a few changed.
    TuneWeights truth = builtInWeights();
    const int changed[] = {kMaterial + Knight - 1, kRookHalfOpen, kTempo, kDoubled};
    const double delta[] = {70, -25, 20, 30};
    for (int i = 0; i < 4; ++i) {
        truth[changed[i]][0] += delta[i];
        truth[changed[i]][1] -= delta[i] / 2;
    }
    const double trueK = 1.3;
    TuneSet set;
    StrongFeatures features;
    for (const Position& p : positions) {
        strongFeatures(p, features);
        set.add(features, 0);
        set.result.back() = float(expectedScore(set.score(set.size() - 1, truth), trueK));
    }
    EXPECT_NEAR(trueK, fitScale(set, truth), 0.01);

    TuneWeights fitted = builtInWeights();
    FitOptions options;
    options.iterations = 1500;
    options.rate = 1.0;
    options.fixed.assign(kFeatureCount, true);
    for (int f : changed) options.fixed[f] = false;
    const double before = meanError(set, fitted, trueK);
    fitWeights(set, fitted, trueK, options);
    EXPECT_LT(meanError(set, fitted, trueK), before / 100);
    for (int i = 0; i < 4; ++i)
        for (int p = 0; p < 2; ++p)
            EXPECT_NEAR(truth[changed[i]][p], fitted[changed[i]][p], 3.0) << strongFeatureName(changed[i]) << " " << p;
    // The fixed weights stay as they were.
    EXPECT_EQ(builtInWeights()[kBishopPair][0], fitted[kBishopPair][0]);
}

// A PGN file of random games in coordinate moves, with results.
std::string randomGamesPgn(int games, std::uint64_t seed) {
    initEngineTables();
    std::string text;
    std::vector<Position> records(200);
    std::uint64_t state = seed;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(state >> 33);
    };
    const char* const results[] = {"1-0", "0-1", "1/2-1/2"};
    for (int g = 0; g < games; ++g) {
        Board b;
        startBoard(b, parsed(builtinPositions[0]), records.data(), int(records.size()));
        const char* result = results[g % 3];
        text += "[Event \"random " + std::to_string(g + 1) + "\"]\n[Result \"" + result + "\"]\n\n";
        for (int ply = 0; ply < 40; ++ply) {
            const std::vector<Move> legal = legalMovesOf(b);
            if (legal.empty()) break;
            const Move m = legal[next() % legal.size()];
            char word[8];
            if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
            text += moveText(m, word);
            text += ' ';
            makeMove(b, m);
        }
        text += std::string(result) + "\n\n";
    }
    return text;
}

TEST(StrongTuner, CommandWritesAHeaderThatReadsBackAsTheFittedWeights) {
    const std::string dir = ::testing::TempDir();
    const std::string games = dir + "/strong_tune_games.pgn", header = dir + "/strong_tune_weights.h";
    {
        std::ofstream out(games);
        out << randomGamesPgn(12, 777);
    }
    std::vector<std::string> words = {
        "--games",      games, "--out",        header, "--iterations", "30", "--positions-per-game", "6",
        "--skip-plies", "4",   "--validation", "0",    "--seed",       "9",  "--all-positions"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ASSERT_EQ(0, runTune(int(argv.size()), argv.data()));

    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::array<int, 2>> read;
    ASSERT_TRUE(readWeightsHeader(text.str(), read));
    ASSERT_EQ(std::size_t(kFeatureCount), read.size());
    EXPECT_NE(std::string::npos, text.str().find("Generated by \"torvo tune\""));
    std::string line;
    for (std::istringstream lines(text.str()); std::getline(lines, line);) EXPECT_LE(line.size(), 120u) << line;

    // The same fit through the library.
    std::FILE* file = std::fopen(games.c_str(), "r");
    ASSERT_NE(nullptr, file);
    SampleOptions sample;
    sample.positionsPerGame = 6;
    sample.skipPlies = 4;
    sample.quietOnly = false;
    sample.seed = 9;
    TuneSet train, held;
    SampleCounts counts;
    samplePositions(file, sample, train, held, counts);
    std::fclose(file);
    EXPECT_EQ(12, counts.games);
    EXPECT_EQ(72u, train.size());
    TuneWeights w = builtInWeights();
    FitOptions fit;
    fit.iterations = 30;
    fitWeights(train, w, fitScale(train, w), fit);
    EXPECT_EQ(roundedWeights(w), read);
    EXPECT_NE(roundedWeights(builtInWeights()), read);
}

TEST(StrongTuner, HeaderTextReadsBackWhateverTheNumbers) {
    std::vector<std::array<int, 2>> w(kFeatureCount);
    for (int f = 0; f < kFeatureCount; ++f) w[f] = {f * 37 % 1201 - 600, -(f * 53 % 999)};
    std::vector<std::array<int, 2>> read;
    ASSERT_TRUE(readWeightsHeader(weightsHeader(w, {"a comment", "", "another"}), read));
    EXPECT_EQ(w, read);
    EXPECT_FALSE(readWeightsHeader("constexpr int kCount = 3;\n", read));
}

}  // namespace
