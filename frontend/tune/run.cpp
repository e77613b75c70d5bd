#include "frontend/tune/run.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/decimal.h"
#include "core/keys.h"
#include "tools/tune.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

const char* const kUsage =
    "Usage: torvo tune [options] --games FILE [--games FILE ...] [FILE ...]\n"
    "\n"
    "Fits the strong evaluation's weights to the results of the games (PGN) and writes them as\n"
    "the C++ header eval/strong/weights.h: quiet positions are sampled from every game, the\n"
    "logistic scale K is fitted to the weights the program was built with, then the weights by\n"
    "Adam against the mean squared error of 1 / (1 + 10^(-K * eval / 400)). The same input and\n"
    "options give the same header.\n"
    "  --games FILE              a PGN file of games with results (also as a plain argument)\n"
    "  --out FILE                the header to write (default: weights.h)\n"
    "  --iterations N            passes of gradient descent over all positions (default 1000)\n"
    "  --start FILE              start from the weights of a header it wrote (default: the weights\n"
    "                            the program was built with)\n"
    "  --rate X                  Adam's step in centipawns (default 1)\n"
    "  --l2 X                    adds X * ((w - w0) / 100)^2 to the error for every weight w that\n"
    "                            started at w0 (default 0)\n"
    "  --positions-per-game N    positions sampled from each game (default 30)\n"
    "  --skip-plies N            plies left out at the start of each game (default 10)\n"
    "  --all-positions           keep positions whose move captured, promoted or checked\n"
    "  --seed N                  the seed of the sampling (default 1)\n"
    "  --validation N            hold out every Nth game (default 10; 0: none): the weights kept are\n"
    "                            those of the progress line with the least error on them\n"
    "  --every N                 iterations between progress lines (default 50)\n";

struct TuneCommand {
    std::vector<std::string> games;
    std::string out = "weights.h";
    std::string start;  // a header of starting weights (empty: those built in)
    int iterations = 1000;
    double rate = 1.0;
    double l2 = 0;
    int every = 50;
    SampleOptions sample;
};

bool parse(int argc, char** argv, TuneCommand& out, std::string& error) {
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            out.games.push_back(word);
            continue;
        }
        if (word == "--all-positions") {
            out.sample.quietOnly = false;
            continue;
        }
        if (i + 1 >= argc) {
            error = word + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        std::int64_t n = 0;
        auto number = [&](std::int64_t low, std::int64_t high) {
            if (readDecimalWithin(value, low, high, n)) return true;
            error = word + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        };
        if (word == "--games") {
            out.games.push_back(value);
        } else if (word == "--out") {
            out.out = value;
        } else if (word == "--iterations") {
            if (!number(0, 1000000)) return false;
            out.iterations = int(n);
        } else if (word == "--rate") {
            char* end = nullptr;
            out.rate = std::strtod(value, &end);
            if (!*value || *end || !(out.rate > 0 && out.rate <= 1000)) {
                error = "--rate takes a number above 0";
                return false;
            }
        } else if (word == "--start") {
            out.start = value;
        } else if (word == "--l2") {
            char* end = nullptr;
            out.l2 = std::strtod(value, &end);
            if (!*value || *end || !(out.l2 >= 0 && out.l2 <= 1000)) {
                error = "--l2 takes a number from 0";
                return false;
            }
        } else if (word == "--positions-per-game") {
            if (!number(1, 100000)) return false;
            out.sample.positionsPerGame = int(n);
        } else if (word == "--skip-plies") {
            if (!number(0, 100000)) return false;
            out.sample.skipPlies = int(n);
        } else if (word == "--seed") {
            if (!number(0, 1LL << 62)) return false;
            out.sample.seed = std::uint64_t(n);
        } else if (word == "--validation") {
            if (!number(0, 1000000)) return false;
            out.sample.validationEvery = int(n);
        } else if (word == "--every") {
            if (!number(1, 1000000)) return false;
            out.every = int(n);
        } else {
            error = "unknown option " + word;
            return false;
        }
    }
    if (out.games.empty()) {
        error = "no games given (--games FILE)";
        return false;
    }
    return true;
}

}  // namespace

int runTune(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    TuneCommand command;
    command.sample.validationEvery = 10;
    std::string error;
    if (!parse(argc, argv, command, error)) {
        std::fprintf(stderr, "torvo tune: %s\n%s", error.c_str(), kUsage);
        return kUsageStatus;
    }
    initAttacks();
    initKeys();
    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

    TuneSet train, held;
    SampleCounts counts;
    for (const std::string& name : command.games) {
        std::FILE* in = name == "-" ? stdin : std::fopen(name.c_str(), "r");
        if (!in) {
            std::fprintf(stderr, "torvo tune: cannot read %s\n", name.c_str());
            return kFailureStatus;
        }
        samplePositions(in, command.sample, train, held, counts);
        if (in != stdin) std::fclose(in);
    }
    std::fprintf(stderr,
                 "torvo tune: %d games (%d unreadable, %d without a result), %zu positions: %zu to fit, %zu "
                 "held out (%.1f s)\n",
                 counts.games, counts.unreadable, counts.unfinished, counts.positions, train.size(), held.size(),
                 seconds());
    if (train.size() == 0) {
        std::fprintf(stderr, "torvo tune: no positions to fit\n");
        return kFailureStatus;
    }

    TuneWeights weights = builtInWeights();
    if (!command.start.empty()) {
        std::vector<std::array<int, 2>> start;
        std::FILE* in = std::fopen(command.start.c_str(), "r");
        std::string text;
        char buffer[4096];
        for (std::size_t n; in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
        if (in) std::fclose(in);
        if (!readWeightsHeader(text, start) || start.size() != weights.size()) {
            std::fprintf(stderr, "torvo tune: %s is not a weight header of %zu features\n", command.start.c_str(),
                         weights.size());
            return kFailureStatus;
        }
        for (std::size_t f = 0; f < weights.size(); ++f) weights[f] = {double(start[f][0]), double(start[f][1])};
    }
    const double k = fitScale(train, weights);
    const double startError = meanError(train, weights, k);
    const double startHeld = meanError(held, weights, k);
    std::fprintf(stderr, "torvo tune: K = %.4f, error %.6f (held out %.6f)\n", k, startError, startHeld);

    // With held-out games the weights kept are those of the progress line with
    // their least error (the fit stops learning the games by heart there).
    FitOptions fit;
    fit.iterations = command.iterations;
    fit.rate = command.rate;
    fit.l2 = command.l2;
    fit.every = command.every;
    TuneWeights best = weights;
    double bestHeld = startHeld;
    int bestIteration = 0;
    fit.progress = [&](int iteration, double trainError) {
        const double heldError = held.size() ? meanError(held, weights, k) : 0.0;
        std::fprintf(stderr, "iteration %6d  error %.6f  held out %.6f  (%.1f s)\n", iteration, trainError, heldError,
                     seconds());
        if (held.size() && heldError < bestHeld) {
            bestHeld = heldError;
            best = weights;
            bestIteration = iteration;
        }
    };
    fitWeights(train, weights, k, fit);
    if (held.size()) {
        weights = best;
        std::fprintf(stderr, "torvo tune: the weights of iteration %d kept\n", bestIteration);
    }
    const double endError = meanError(train, weights, k);
    const double endHeld = meanError(held, weights, k);
    std::fprintf(stderr, "torvo tune: final error %.6f (held out %.6f), %.1f s\n", endError, endHeld, seconds());

    std::string made = "torvo tune";
    for (int i = 0; i < argc; ++i) made += std::string(" ") + argv[i];
    char figures[384];
    std::snprintf(figures, sizeof figures,
                  "from %d games, %zu positions (%zu fitted, %zu held out); K = %.4f; error %.6f -> %.6f "
                  "(held out %.6f -> %.6f, iteration %d of %d).",
                  counts.games, counts.positions, train.size(), held.size(), k, startError, endError, startHeld,
                  endHeld, held.size() ? bestIteration : command.iterations, command.iterations);
    const std::vector<std::string> about = {
        "The strong evaluation's weights (eval/strong/features.h names the features).",
        "",
        "Generated by \"torvo tune\" (tools/tune.cpp): do not edit by hand, run the tuner again.",
        "Made with: " + made,
        figures,
    };
    const std::string text = weightsHeader(roundedWeights(weights), about);
    std::FILE* out = std::fopen(command.out.c_str(), "w");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "torvo tune: cannot write %s\n", command.out.c_str());
        return kFailureStatus;
    }
    std::fprintf(stderr, "torvo tune: wrote %s\n", command.out.c_str());
    return 0;
}
