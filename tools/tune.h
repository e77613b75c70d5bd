// The tuning of the strong evaluation's weights ("Texel" tuning): quiet
// positions sampled from games with their results, the logistic scale K that
// fits the current weights best, then the weights that minimise the mean
// squared error between each game's result (White's: 1, 1/2 or 0) and
// 1 / (1 + 10^(-K * score / 400)), where score is the evaluation's linear
// model (strongFeatures and the weights) in White's view. Full-batch gradient
// descent with Adam, in a fixed order: the same input gives the same weights.
// The weight table is written as the C++ header eval/strong/weights.h.
#ifndef TORVO_TOOLS_TUNE_H
#define TORVO_TOOLS_TUNE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "eval/strong/strongeval.h"

// {middle game, endgame} per feature.
using TuneWeights = std::vector<std::array<double, 2>>;

// The weights the engine was built with.
TuneWeights builtInWeights();

// Positions as sparse feature rows, with their results.
struct TuneSet {
    std::vector<std::uint32_t> start{0};  // row i is entries start[i] .. start[i + 1] - 1
    std::vector<std::uint16_t> feature;
    std::vector<std::int16_t> coefficient;
    std::vector<float> mgShare;  // phase / kMaxPhase
    std::vector<float> egShare;  // (1 - phase / kMaxPhase) * scale / kFullScale
    std::vector<float> result;   // White's score, 0 to 1

    std::size_t size() const { return result.size(); }
    void add(const StrongFeatures& features, double whiteResult);
    // The model's score of row i in White's view (the evaluation before rounding).
    double score(std::size_t i, const TuneWeights& w) const;
};

// The result 1 / (1 + 10^(-k * score / 400)) predicts.
double expectedScore(double score, double k);

// Mean squared error of the rows against their results.
double meanError(const TuneSet& set, const TuneWeights& w, double k);

// The K in [0.05, 10] with the least mean error for the weights.
double fitScale(const TuneSet& set, const TuneWeights& w);

struct FitOptions {
    int iterations = 1000;
    double rate = 1.0;        // Adam's step, in centipawns
    std::vector<bool> fixed;  // features left as they are (empty: none)
    // The error gains l2 * ((w - w0) / 100)^2 for every weight w that starts at w0:
    // a pull back towards the starting weights, in pawns.
    double l2 = 0;
    // After each iteration: its number (from 1) and the error; every `every` iterations.
    std::function<void(int, double)> progress;
    int every = 50;
};

// Adam over the weights against the set's mean squared error, K fixed.
void fitWeights(const TuneSet& set, TuneWeights& w, double k, const FitOptions& options);

// Which positions of a game become rows.
struct SampleOptions {
    int positionsPerGame = 30;
    int skipPlies = 10;     // the opening's first plies are left out
    bool quietOnly = true;  // leave out positions whose move played captured, promoted or checked
    std::uint64_t seed = 1;
    int validationEvery = 0;  // every Nth game goes to the held-out set (0: none)
};

struct SampleCounts {
    int games = 0;       // games read with a result
    int unreadable = 0;  // records that could not be replayed
    int unfinished = 0;  // games without a result
    std::size_t positions = 0;
};

// Adds the sampled positions of every game of the stream to train (or, for
// the held-out games, to held).
void samplePositions(std::FILE* in, const SampleOptions& options, TuneSet& train, TuneSet& held, SampleCounts& counts);

// The weights rounded to whole centipawns.
std::vector<std::array<int, 2>> roundedWeights(const TuneWeights& w);

// The text of eval/strong/weights.h for the weights; `about` (lines without
// their "// ") goes into its opening comment.
std::string weightsHeader(const std::vector<std::array<int, 2>>& w, const std::vector<std::string>& about);

// The weights of a header weightsHeader wrote; false when the text is not one.
bool readWeightsHeader(const std::string& text, std::vector<std::array<int, 2>>& w);

#endif
