#include "tools/tune.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "eval/strong/features.h"
#include "eval/strong/weights.h"
#include "tools/pgn.h"

namespace {

constexpr double kLn10 = 2.302585092994046;

// A 64-bit mixing step (splitmix64): the same numbers on every system.
std::uint64_t mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool whiteResult(const std::string& marker, double& result) {
    if (marker == "1-0")
        result = 1.0;
    else if (marker == "0-1")
        result = 0.0;
    else if (marker == "1/2-1/2")
        result = 0.5;
    else
        return false;
    return true;
}

}  // namespace

TuneWeights builtInWeights() {
    TuneWeights w(strongeval::kFeatureCount);
    for (int f = 0; f < strongeval::kFeatureCount; ++f)
        w[f] = {double(strongweights::kWeights[f][0]), double(strongweights::kWeights[f][1])};
    return w;
}

void TuneSet::add(const StrongFeatures& features, double whiteResult) {
    for (int f = 0; f < strongeval::kFeatureCount; ++f) {
        if (!features.coefficient[f]) continue;
        feature.push_back(std::uint16_t(f));
        coefficient.push_back(features.coefficient[f]);
    }
    start.push_back(std::uint32_t(feature.size()));
    const double mg = double(features.phase) / strongeval::kMaxPhase;
    mgShare.push_back(float(mg));
    egShare.push_back(float((1.0 - mg) * features.scale / strongeval::kFullScale));
    result.push_back(float(whiteResult));
}

double TuneSet::score(std::size_t i, const TuneWeights& w) const {
    double mg = 0, eg = 0;
    for (std::uint32_t e = start[i]; e < start[i + 1]; ++e) {
        mg += coefficient[e] * w[feature[e]][0];
        eg += coefficient[e] * w[feature[e]][1];
    }
    return mg * mgShare[i] + eg * egShare[i];
}

double expectedScore(double score, double k) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

double meanError(const TuneSet& set, const TuneWeights& w, double k) {
    if (set.size() == 0) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const double d = expectedScore(set.score(i, w), k) - set.result[i];
        sum += d * d;
    }
    return sum / double(set.size());
}

double fitScale(const TuneSet& set, const TuneWeights& w) {
    // The scores once, then a golden-section search of the error, which is
    // smooth and has one minimum in K for a fixed set of scores.
    std::vector<double> scores(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) scores[i] = set.score(i, w);
    auto error = [&](double k) {
        double sum = 0;
        for (std::size_t i = 0; i < set.size(); ++i) {
            const double d = expectedScore(scores[i], k) - set.result[i];
            sum += d * d;
        }
        return sum;
    };
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double a = 0.05, b = 10.0;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = error(c), fd = error(d);
    for (int step = 0; step < 60; ++step) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = error(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = error(d);
        }
    }
    return (a + b) / 2;
}

void fitWeights(const TuneSet& set, TuneWeights& w, double k, const FitOptions& options) {
    const std::size_t n = w.size();
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    std::vector<std::array<double, 2>> gradient(n), m(n), v(n);
    double beta1Power = 1, beta2Power = 1;
    const TuneWeights origin = w;
    const double factor = 2.0 * kLn10 * k / 400.0 / double(set.size() ? set.size() : 1);
    for (int iteration = 1; iteration <= options.iterations; ++iteration) {
        for (auto& g : gradient) g = {0, 0};
        double error = 0;
        for (std::size_t i = 0; i < set.size(); ++i) {
            const double s = expectedScore(set.score(i, w), k);
            const double d = s - set.result[i];
            error += d * d;
            // d(error)/d(score), without the factor common to every row.
            const double slope = d * s * (1 - s);
            const double mg = slope * set.mgShare[i], eg = slope * set.egShare[i];
            for (std::uint32_t e = set.start[i]; e < set.start[i + 1]; ++e) {
                gradient[set.feature[e]][0] += mg * set.coefficient[e];
                gradient[set.feature[e]][1] += eg * set.coefficient[e];
            }
        }
        beta1Power *= beta1;
        beta2Power *= beta2;
        for (std::size_t f = 0; f < n; ++f) {
            if (!options.fixed.empty() && options.fixed[f]) continue;
            for (int p = 0; p < 2; ++p) {
                const double g = gradient[f][p] * factor + options.l2 * 2 * (w[f][p] - origin[f][p]) / 10000;
                m[f][p] = beta1 * m[f][p] + (1 - beta1) * g;
                v[f][p] = beta2 * v[f][p] + (1 - beta2) * g * g;
                const double mHat = m[f][p] / (1 - beta1Power), vHat = v[f][p] / (1 - beta2Power);
                w[f][p] -= options.rate * mHat / (std::sqrt(vHat) + epsilon);
            }
        }
        if (options.progress && (iteration % options.every == 0 || iteration == options.iterations))
            options.progress(iteration, set.size() ? error / double(set.size()) : 0);
    }
}

void samplePositions(std::FILE* in, const SampleOptions& options, TuneSet& train, TuneSet& held, SampleCounts& counts) {
    GameReader reader(in);
    GameRecord record;
    ReplayedGame game;
    StrongFeatures features;
    std::vector<int> candidates;
    while (reader.next(record)) {
        double result = 0;
        if (!record.error.empty() || record.epd) {
            ++counts.unreadable;
            continue;
        }
        if (!whiteResult(record.result, result)) {
            ++counts.unfinished;
            continue;
        }
        if (!replayGame(record, game)) {
            ++counts.unreadable;
            continue;
        }
        ++counts.games;
        candidates.clear();
        for (std::size_t i = std::size_t(options.skipPlies); i < game.moves.size(); ++i) {
            const Position& pos = game.positions[i];
            if (pos.inCheck || bareMaterial(pos)) continue;
            const Move m = game.moves[i];
            if (options.quietOnly && (moveCaptured(m) || movePromotion(m) || game.positions[i + 1].inCheck)) continue;
            candidates.push_back(int(i));
        }
        // The first positionsPerGame of a shuffle seeded by the seed and the game's number.
        std::uint64_t state = options.seed ^ (std::uint64_t(counts.games) * 0xD1B54A32D192ED03ULL);
        const int take =
            int(candidates.size()) < options.positionsPerGame ? int(candidates.size()) : options.positionsPerGame;
        for (int j = 0; j < take; ++j) {
            const int pick = j + int(mix(state) % std::uint64_t(candidates.size() - j));
            std::swap(candidates[j], candidates[pick]);
        }
        const bool toHeld = options.validationEvery > 0 && counts.games % options.validationEvery == 0;
        for (int j = 0; j < take; ++j) {
            strongFeatures(game.positions[candidates[j]], features);
            (toHeld ? held : train).add(features, result);
            ++counts.positions;
        }
    }
}

std::vector<std::array<int, 2>> roundedWeights(const TuneWeights& w) {
    std::vector<std::array<int, 2>> out(w.size());
    for (std::size_t f = 0; f < w.size(); ++f) out[f] = {int(std::lround(w[f][0])), int(std::lround(w[f][1]))};
    return out;
}

std::string weightsHeader(const std::vector<std::array<int, 2>>& w, const std::vector<std::string>& about) {
    std::string text;
    // The comment lines wrapped at the line length of the sources.
    for (const std::string& line : about) {
        if (line.empty()) text += "//\n";
        std::string row = "//";
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            if (row.size() > 2 && row.size() + 1 + word.size() > 116) {
                text += row + "\n";
                row = "//";
            }
            row += " " + word;
        }
        if (row.size() > 2) text += row + "\n";
    }
    text +=
        "#ifndef TORVO_EVAL_STRONG_WEIGHTS_H\n"
        "#define TORVO_EVAL_STRONG_WEIGHTS_H\n"
        "\n"
        "namespace strongweights {\n"
        "\n"
        "constexpr int kCount = " +
        std::to_string(w.size()) +
        ";\n"
        "\n"
        "// {middle game, endgame} per feature, in centipawns.\n"
        "// clang-format off\n"
        "constexpr int kWeights[kCount][2] = {\n";
    char line[160];
    for (std::size_t f = 0; f < w.size(); ++f) {
        std::snprintf(line, sizeof line, "    {%5d, %5d},  // %s\n", w[f][0], w[f][1], strongFeatureName(int(f)));
        text += line;
    }
    text +=
        "};\n"
        "// clang-format on\n"
        "\n"
        "}  // namespace strongweights\n"
        "\n"
        "#endif\n";
    return text;
}

bool readWeightsHeader(const std::string& text, std::vector<std::array<int, 2>>& w) {
    const std::size_t countAt = text.find("constexpr int kCount = ");
    const std::size_t tableAt = text.find("kWeights[kCount][2] = {");
    if (countAt == std::string::npos || tableAt == std::string::npos) return false;
    const long count = std::strtol(text.c_str() + countAt + 23, nullptr, 10);
    if (count <= 0 || count > 100000) return false;
    w.clear();
    std::istringstream lines(text.substr(tableAt));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (line.rfind("};", 0) == 0) break;
        int mg = 0, eg = 0;
        if (std::sscanf(line.c_str(), " {%d, %d}", &mg, &eg) != 2) return false;
        w.push_back({mg, eg});
    }
    return long(w.size()) == count;
}
