/*
 * Turns the command's words into a DatagenOptions in one pass from left to right, then checks what
 * depends on several options at once. An option with a value reads the following word and steps
 * over it once it has been accepted. The first mistake ends the parse with a message in error and
 * leaves the options read so far in out. Options may come in any order, except that plain words
 * are taken as shard files only after --merge.
 */
#include "frontend/datagen/options.h"

#include <cstring>

#include "core/decimal.h"
#include "frontend/annotator/words.h"

namespace {
constexpr std::int64_t kMaxGames = 1LL << 40;
// Low enough that the default hard limit, a small multiple of the soft one, stays within 64 bits:
// 4 x 2^40 is 2^42.
constexpr std::int64_t kMaxNodes = 1LL << 40;
constexpr std::int64_t kMaxJobs = 1024;
constexpr std::int64_t kMaxHashMiB = 4096;

// "A/B" into its two numbers in [low, high]; "A" alone gives a == b.
bool readPair(const char* text, char separator, std::int64_t low, std::int64_t high, std::int64_t& a, std::int64_t& b) {
    const char* mark = text ? std::strchr(text, separator) : nullptr;
    if (!mark) {
        if (!readDecimalWithin(text, low, high, a)) return false;
        b = a;
        return true;
    }
    // The temporary string lives until the end of the whole expression, so its c_str() stays valid
    // during the call. Whether a <= b is not checked here; the caller does that.
    return readDecimalWithin(std::string(text, mark).c_str(), low, high, a) &&
           readDecimalWithin(mark + 1, low, high, b);
}
}  // namespace

// The defaults and the adjudication numbers are typed into the text, not built from constants, so
// a change to kDefaultDatagenGames, logEvery or another default has to be repeated here.
const char* datagenUsage() {
    return "Usage: torvo datagen --output FILE [options]\n"
           "       torvo datagen --merge SHARD-OUTPUT... --output FILE [--games N]\n"
           "\n"
           "Plays games of the strong search against itself and writes the positions it searched\n"
           "as training data (the TORVODAT format of the README): the position, the search's score\n"
           "and the game's result for the side to move, the ply. A position is left out when it is\n"
           "in check, its best move is a capture or a promotion, its score is a mate, or it came\n"
           "from the random plies. Game G of a run starts from the start position (or an opening\n"
           "of --openings) and random legal plies drawn from (--seed, G); the output is the same\n"
           "for the same seed, slice and settings whatever --jobs is.\n"
           "A game ends by mate, stalemate, the fifty-move rule, threefold repetition or bare\n"
           "material; it is adjudged won when the score stays at 1000 or more for one side through\n"
           "4 plies in a row, drawn when it stays within 10 of 0 through 12 plies from ply 80 on,\n"
           "and drawn at ply 800.\n"
           "  --games N        games of the whole run, all slices together (default 1000)\n"
           "  --nodes N        soft node limit of every search: no iteration begins after N nodes\n"
           "                   (default 5000)\n"
           "  --max-nodes N    hard node limit of every search (default 4 x --nodes)\n"
           "  --random-plies A[-B]  random plies at the start of each game, A to B (default 8-9)\n"
           "  --openings FILE  start positions (PGN games: the position after the main line; or\n"
           "                   EPD/FEN lines), one drawn per game, before the random plies\n"
           "  --net FILE       the searches evaluate with this network file (the format of\n"
           "                   EvalFile) instead of the linear evaluation: data for the next round\n"
           "  --seed S         the seed of the random plies (default 1)\n"
           "  --shard I/N      only the games numbered I, I+N, I+2N, ... (from 0; 0 <= I < N)\n"
           "  --jobs N         games played at once (default: one per processor it may run on)\n"
           "  --hash MIB       transposition table of each job (default 16), emptied every game\n"
           "  --output FILE    the training data file (needed)\n"
           "  --resume         go on after the complete games of an existing output\n"
           "  --no-progress    no progress bar: a log line every so many games, as when standard\n"
           "                   error is not a terminal\n"
           "  --log-every N    games between log lines (default 100)\n"
           "  --merge          join the outputs of the slices 0..N-1, given in that order, one after\n"
           "                   another; with --games, each must hold all the games of its slice\n";
}

bool parseDatagenOptions(int argc, char** argv, DatagenOptions& out, std::string& error) {
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::int64_t n = 0, m = 0;
        // Captures by reference: it leaves the value in n and moves i, so a branch that uses it
        // must not step over the value again. On failure the message names the option and its
        // range, as in "--jobs needs a number from 1 to 1024".
        auto number = [&](std::int64_t low, std::int64_t high) {
            if (!readDecimalWithin(value, low, high, n)) {
                error = word + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            ++i;
            return true;
        };
        if (word == "--games") {
            if (!number(1, kMaxGames)) return false;
            out.games = std::uint64_t(n);
            // Tells an asked-for 1000 from the default 1000: the merge checks the slices' game
            // counts only when --games was given.
            out.gamesGiven = true;
        } else if (word == "--nodes") {
            if (!number(1, kMaxNodes)) return false;
            out.play.softNodes = std::uint64_t(n);
        } else if (word == "--max-nodes") {
            if (!number(1, kMaxNodes)) return false;
            out.play.maxNodes = std::uint64_t(n);
            out.maxNodesGiven = true;
        } else if (word == "--random-plies") {
            // "8-9" gives n = 8 and m = 9; "8" gives 8 for both, a fixed number of plies; "9-8"
            // passes readPair and is refused here by m < n.
            if (!readPair(value, '-', 0, kMaxRandomPlies, n, m) || m < n) {
                error = "--random-plies needs A or A-B with 0 <= A <= B <= " + std::to_string(kMaxRandomPlies);
                return false;
            }
            out.play.minRandomPlies = int(n);
            out.play.maxRandomPlies = int(m);
            ++i;
        } else if (word == "--seed") {
            // Read as a signed number, so the seed stops at 2^63 - 1 though its field is unsigned.
            if (!number(0, INT64_MAX)) return false;
            out.seed = std::uint64_t(n);
        } else if (word == "--shard") {
            if (!readShard(value, n, m)) {
                error = "--shard needs I/N with 0 <= I < N (the I-th of N slices)";
                return false;
            }
            out.shardIndex = int(n);
            out.shardCount = int(m);
            ++i;
        } else if (word == "--jobs" || word == "--threads") {
            if (!number(1, kMaxJobs)) return false;
            out.jobs = int(n);
        } else if (word == "--hash") {
            if (!number(1, kMaxHashMiB)) return false;
            out.play.hashMiB = int(n);
        } else if (word == "--log-every") {
            if (!number(1, 1000000000)) return false;
            out.logEvery = int(n);
        } else if (word == "--output" || word == "-o" || word == "--openings" || word == "--net") {
            // An empty name is refused, so an empty string in openings or network can only mean
            // that the option was not given.
            if (!value || !*value) {
                error = word + " needs a file name";
                return false;
            }
            (word == "--openings" ? out.openings : word == "--net" ? out.network : out.output) = value;
            ++i;
        } else if (word == "--resume") {
            out.resume = true;
        } else if (word == "--merge") {
            out.merge = true;
        } else if (word == "--no-progress") {
            out.progress = false;
        } else if (word.size() > 1 && word[0] == '-') {
            error = "unknown option " + word;
            return false;
        } else if (out.merge) {
            // The place in this list is the slice's number for the merge, so the order of the
            // words counts.
            out.inputs.push_back(word);
        } else {
            error = "unexpected word " + word + " (the shards to merge come after --merge)";
            return false;
        }
    }
    if (out.output.empty()) {
        error = "no --output file";
        return false;
    }
    if (out.merge && out.inputs.empty()) {
        error = "no shard output to merge";
        return false;
    }
    // Worked out after the loop because --nodes may follow --max-nodes or be missing: --nodes
    // 10000 alone gives the 4 x 10000 = 40000 of the usage text.
    if (!out.maxNodesGiven) out.play.maxNodes = out.play.softNodes * kHardNodeFactor;
    // Also catches --max-nodes 3000 given alone, since the soft limit is then the default 5000.
    if (out.play.maxNodes < out.play.softNodes) {
        error = "--max-nodes must be at least --nodes";
        return false;
    }
    return true;
}
