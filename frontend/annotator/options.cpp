/*
 * Turns the words after "analyse" into an AnnotatorOptions in one pass from left to right, then
 * settles what depends on more than one word. Options write straight into the caller's struct, so
 * a repeated option with a value keeps its last one, while file names pile up in inputs in the
 * order given. The first mistake ends the parse with a message and leaves the struct partly
 * filled, so it is meaningful only after true. The default limit and the checks on inputs and
 * --resume wait for the end of the pass, so word order does not matter to them.
 */
#include "frontend/annotator/options.h"

#include <cstring>

#include "core/decimal.h"
#include "frontend/annotator/words.h"
#include "search/limits.h"

// The text is a string literal, so the caller must neither free nor change it. Its defaults are
// typed by hand: 20000 nodes, depth 10 and a second look of 2 repeat kDefaultStrongNodes,
// kDefaultClassicDepth and kDefaultSecondLook, so a changed constant needs a change here too.
const char* annotatorUsage() {
    return "Usage: torvo analyse [options] FILE...   (FILE: PGN games or EPD/FEN lines; - for standard input)\n"
           "       torvo analyse --merge SHARD-OUTPUT... [--output FILE] [--report FILE]\n"
           "\n"
           "Searches every position of every game's main line (or every EPD line) and writes the\n"
           "annotated games: [%eval] comments, ?! ? ?? for the moves that lose 5, 10, 15 points of\n"
           "100 of the mover's expected score, the better move as a variation, a summary per game.\n"
           "The input's comments, NAGs and variations are kept; moves it marks {book} are not judged;\n"
           "a game without ECO and Opening tags gets them from its moves.\n"
           "  --depth N        search each position N plies deep\n"
           "  --nodes N        search each position N nodes\n"
           "  --movetime MS    search each position MS milliseconds\n"
           "                   (default: --nodes 20000 with the strong search, --depth 10 with\n"
           "                   the classic one; with --depth or --nodes and one thread the\n"
           "                   output is the same on every run)\n"
           "  --threads N      threads of each search (default 1)\n"
           "  --jobs N         games analysed at once (default: one per processor it may run on)\n"
           "  --hash MIB       transposition table of each search (default 16)\n"
           "  --multipv N      lines of each search: the better moves at a marked move, as variations\n"
           "                   (the JSON Lines output lists them at every position)\n"
           "  --skip-plies N   the first N plies of each game are book moves, not judged (default 0)\n"
           "  --search NAME    strong (default: the search GUIs get under UCI) or classic\n"
           "  --second-look N  a move that seems to lose 5 points or more is judged again on\n"
           "                   searches N times as long (2 plies deeper with --depth); default 2,\n"
           "                   1: none\n"
           "  --shard I/N      only the games numbered I+1, I+1+N, ... (0 <= I < N)\n"
           "  --format F       pgn (default) or jsonl: one JSON object per position\n"
           "  --output FILE    write to FILE instead of standard output\n"
           "  --resume         keep the finished games of an existing output and add the others\n"
           "  --report FILE    write a table per player to FILE: games, moves, accuracy, average\n"
           "                   centipawn loss, ?? ? ?! (with --merge: of the joined games)\n"
           "  --no-progress    no progress bar: a log line every so many games, as when standard\n"
           "                   error is not a terminal\n"
           "  --log-every N    games between log lines (default 100)\n"
           "  --merge          join the outputs of shards in the order of the input\n";
}

bool parseAnnotatorOptions(int argc, char** argv, AnnotatorOptions& out, std::string& error) {
    // Set by --depth, --nodes and --movetime alone; with just --threads or --hash the default
    // limit below still applies.
    bool limitGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // Null after the last word, so the branches that look at value themselves test it before
        // they compare or read.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::int64_t n = 0;
        // Reads the option's value into n and, on success, steps i over it so that the loop does
        // not take it for an input file. On failure error names the option and its range: "--jobs
        // 0" gives "--jobs needs a number from 1 to 1024".
        auto number = [&](std::int64_t low, std::int64_t high) {
            if (!readDecimalWithin(value, low, high, n)) {
                error = word + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            ++i;
            return true;
        };
        if (word == "--depth") {
            // Limits can be combined: each goes to its own field and none clears another.
            if (!number(1, kMaxPly)) return false;
            out.limits.depth = int(n);
            limitGiven = true;
        } else if (word == "--nodes") {
            if (!number(1, 1LL << 50)) return false;
            out.limits.nodes = std::uint64_t(n);
            limitGiven = true;
        } else if (word == "--movetime") {
            if (!number(1, 1LL << 40)) return false;
            out.limits.movetimeMs = n;
            limitGiven = true;
        } else if (word == "--threads") {
            if (!number(1, kMaxThreads)) return false;
            out.limits.threads = int(n);
        } else if (word == "--jobs") {
            // Starts at 1, so the 0 that means one job per processor comes only from leaving the
            // option out.
            if (!number(1, 1024)) return false;
            out.jobs = int(n);
        } else if (word == "--hash") {
            if (!number(1, 4096)) return false;
            out.limits.hashMiB = int(n);
        } else if (word == "--multipv") {
            if (!number(1, kMaxMultiPv)) return false;
            out.limits.multiPv = int(n);
        } else if (word == "--skip-plies") {
            if (!number(0, kMaxGamePlies)) return false;
            out.skipPlies = int(n);
        } else if (word == "--second-look") {
            if (!number(1, kMaxSecondLook)) return false;
            out.secondLook = int(n);
        } else if (word == "--log-every") {
            // At least 1, because Progress takes the game count modulo this number.
            if (!number(1, 1000000000)) return false;
            out.logEvery = int(n);
        } else if (word == "--search") {
            // "alphabeta" is the classic search's name from before there were two.
            if (value && (std::strcmp(value, "classic") == 0 || std::strcmp(value, "alphabeta") == 0)) {
                // The flag and the name must change together: the flag picks the default limit
                // below, the name goes into the text of annotatorOf. Both spellings store
                // "classic", so they give the same text.
                out.limits.strong = false;
                out.search = "classic";
            } else if (value && std::strcmp(value, "strong") == 0) {
                out.limits.strong = true;
                out.search = "strong";
            } else {
                error = "--search is strong or classic";
                return false;
            }
            ++i;
        } else if (word == "--shard") {
            std::int64_t index = 0, count = 0;
            if (!readShard(value, index, count)) {
                error = "--shard needs I/N with 0 <= I < N (the I-th of N slices)";
                return false;
            }
            // With inShard, --shard 1/4 takes games 2, 6, 10 and so on: (2 - 1) % 4 is 1.
            out.shardIndex = int(index);
            out.shardCount = int(count);
            ++i;
        } else if (word == "--format") {
            if (value && std::strcmp(value, "pgn") == 0)
                out.format = OutputFormat::Pgn;
            else if (value && std::strcmp(value, "jsonl") == 0)
                out.format = OutputFormat::Jsonl;
            else {
                error = "--format is pgn or jsonl";
                return false;
            }
            ++i;
        } else if (word == "--output" || word == "-o") {
            // An empty name is refused because an empty output means standard output. Any other
            // word is taken as it is, even one that begins with a dash.
            if (!value || !*value) {
                error = word + " needs a file name";
                return false;
            }
            out.output = value;
            ++i;
        } else if (word == "--report") {
            if (!value || !*value) {
                error = word + " needs a file name";
                return false;
            }
            out.report = value;
            ++i;
        } else if (word == "--resume") {
            out.resume = true;
        } else if (word == "--merge") {
            out.merge = true;
        } else if (word == "--no-progress") {
            out.progress = false;
        } else if (word.size() > 1 && word[0] == '-') {
            // The size test lets a lone "-" through to the inputs, where it stands for standard
            // input.
            error = "unknown option " + word;
            return false;
        } else {
            out.inputs.push_back(word);
        }
    }
    if (out.inputs.empty()) {
        error = out.merge ? "no shard output to merge" : "no input file";
        return false;
    }
    // Chosen after the loop because --search may be the last word. One field is set and the other
    // left alone: "--search classic" without a limit gives depth 10.
    if (!limitGiven) {
        if (out.limits.strong)
            out.limits.nodes = kDefaultStrongNodes;
        else
            out.limits.depth = kDefaultClassicDepth;
    }
    // Resuming keeps the games of an existing file, which standard output cannot offer.
    if (out.resume && out.output.empty()) {
        error = "--resume needs --output";
        return false;
    }
    return true;
}
