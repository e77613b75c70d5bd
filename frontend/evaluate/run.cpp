#include "frontend/evaluate/run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/keys.h"
#include "eval/network/network.h"
#include "eval/strong/strongeval.h"
#include "frontend/engine/evalfile.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

const char* const kUsage =
    "Usage: torvo evaluate [--net FILE | --linear] [FEN ...]\n"
    "\n"
    "Prints the evaluation network's score of each position, in centipawns for the side to move,\n"
    "one integer a line: of the FENs given (each one argument), or else of every line of the\n"
    "standard input. The integers are the same on every build.\n"
    "  --net FILE   the network file to use (default: the network embedded in the program)\n"
    "  --linear     the strong search's linear evaluation instead of a network\n";

// The evaluation the scores come from: a network, or the linear evaluation (net null).
struct Evaluator {
    const Network* net = nullptr;
    StrongEvalState* linear = nullptr;
};

// Prints the score of one FEN; false (with the reason on standard error) when it is no position.
bool evaluateFen(const Evaluator& by, const std::string& fen) {
    Position pos;
    if (parseFen(fen.c_str(), pos) != FenError::None) {
        std::fprintf(stderr, "torvo evaluate: not a position: %s\n", fen.c_str());
        return false;
    }
    const std::int64_t score = by.net ? evaluateNetwork(*by.net, pos) : evaluateStrong(pos, *by.linear);
    std::printf("%" PRId64 "\n", score);
    return true;
}

}  // namespace

int runEvaluate(int argc, char** argv) {
    std::string file;
    bool linear = false;
    std::vector<std::string> fens;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--net") == 0 && i + 1 < argc && !linear) {
            file = argv[++i];
        } else if (std::strcmp(argv[i], "--linear") == 0 && file.empty()) {
            linear = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fputs(kUsage, stderr);
            return kUsageStatus;
        } else {
            fens.push_back(argv[i]);
        }
    }
    initAttacks();
    initKeys();
    Network net;
    std::unique_ptr<StrongEvalState> cache;
    Evaluator by;
    if (linear) {
        cache.reset(new StrongEvalState());
        by.linear = cache.get();
    } else {
        std::string reason;
        if (!networkNamed(file, net, reason)) {
            std::fprintf(stderr, "torvo evaluate: network file %s refused: %s\n", file.c_str(), reason.c_str());
            return kFailureStatus;
        }
        by.net = &net;
    }
    bool ok = true;
    if (fens.empty()) {
        char line[1024];
        while (std::fgets(line, sizeof line, stdin)) {
            std::string fen = line;
            while (!fen.empty() && (fen.back() == '\n' || fen.back() == '\r' || fen.back() == ' ')) fen.pop_back();
            if (!fen.empty()) ok = evaluateFen(by, fen) && ok;
        }
    }
    for (const std::string& fen : fens) ok = evaluateFen(by, fen) && ok;
    return ok ? 0 : kFailureStatus;
}
