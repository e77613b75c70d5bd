// The words of "torvo analyse": the inputs, the limit of every search, the
// book plies, the parallel jobs, the slice of the input, the output and its
// format, the report.
#ifndef TORVO_FRONTEND_ANNOTATOR_OPTIONS_H
#define TORVO_FRONTEND_ANNOTATOR_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/searcher.h"

enum class OutputFormat { Pgn, Jsonl };

// The second look at a move that seems to drop much searches this many times as long.
constexpr int kDefaultSecondLook = 2;
constexpr int kMaxSecondLook = 64;

// The annotator searches as GUIs do under UCI: with the strong search.
inline AnalysisLimits strongByDefault() {
    AnalysisLimits limits;
    limits.strong = true;
    return limits;
}

struct AnnotatorOptions {
    std::vector<std::string> inputs;  // "-" is standard input
    AnalysisLimits limits = strongByDefault();
    int jobs = 0;  // 0: one per processor
    int shardIndex = 0, shardCount = 1;
    bool resume = false;
    std::string output;  // empty: standard output
    std::string report;  // the report per player to write; empty: none
    OutputFormat format = OutputFormat::Pgn;
    bool merge = false;    // the inputs are outputs of shards, to be joined
    bool progress = true;  // when standard error is a terminal
    int logEvery = 100;    // games between log lines otherwise
    std::string search = "strong";
    int skipPlies = 0;                    // plies at the start of each game not judged, as book moves
    int secondLook = kDefaultSecondLook;  // the effort of the second look at a move that seems to drop much
};

// The limits of each search when none is given: deterministic on every build.
constexpr std::uint64_t kDefaultStrongNodes = 20000;
constexpr int kDefaultClassicDepth = 10;

// Reads the words after "analyse"; false with a message in error on a mistake.
bool parseAnnotatorOptions(int argc, char** argv, AnnotatorOptions& out, std::string& error);

// The usage text of "torvo analyse".
const char* annotatorUsage();

// Whether the game numbered `number` (1-based) belongs to the slice.
inline bool inShard(int number, int index, int count) { return (number - 1) % count == index; }

#endif
