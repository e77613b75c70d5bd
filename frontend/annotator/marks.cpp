/*
 * Builds and parses the header and footer lines around an output's games. markOfRun composes one
 * string from the engine, the settings and the inputs; headerLine and footerLine put their words
 * before it and the slice after it, then wrap it for the format, and the two read functions undo
 * these steps. The string is compared as a whole, so a change of wording or order makes earlier
 * outputs count as another run.
 */
#include "frontend/annotator/marks.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/output/version.h"

namespace {
// The bytes of each input its fingerprint reads: enough to tell collections apart, cheap for
// any size.
constexpr std::size_t kFingerprintBytes = 64 * 1024;
// The 64-bit start value and prime of FNV-1a. The hash is part of the header, so other values
// would stop existing outputs from matching their own input.
constexpr std::uint64_t kFnvOffset = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

constexpr const char* kPgnMark = "% ";
constexpr const char* kJsonHeader = "{\"header\":\"";
constexpr const char* kJsonFooter = "{\"footer\":\"";
constexpr const char* kJsonEnd = "\"}";
constexpr const char* kHeaderWords = "torvo analyse: ";
constexpr const char* kFooterWords = "torvo analyse finished: ";
constexpr const char* kSliceWords = "; slice ";

bool startsWith(const std::string& s, const char* start) { return s.compare(0, std::strlen(start), start) == 0; }

// The settings that shape the output (not --jobs, which does not).
std::string settingsOf(const AnnotatorOptions& o) {
    const AnalysisLimits& l = o.limits;
    std::string s;
    auto add = [&s](const std::string& words) { s += (s.empty() ? "" : ", ") + words; };
    // Limits at zero are left out: with only a depth of 10 set, the text starts "depth 10, threads
    // ...".
    if (l.depth > 0) add("depth " + std::to_string(l.depth));
    if (l.nodes > 0) add("nodes " + std::to_string(l.nodes));
    if (l.movetimeMs > 0) add("movetime " + std::to_string(l.movetimeMs) + " ms");
    add("threads " + std::to_string(l.threads));
    add("hash " + std::to_string(l.hashMiB) + " MiB");
    add("multipv " + std::to_string(l.multiPv));
    add("search " + o.search);
    if (o.skipPlies > 0) add("skip plies " + std::to_string(o.skipPlies));
    add("second look " + std::to_string(o.secondLook));
    add(std::string("format ") + (o.format == OutputFormat::Jsonl ? "jsonl" : "pgn"));
    return s;
}

// The inputs' count, total size and a hash of the first bytes of each.
bool inputOf(const std::vector<std::string>& paths, std::string& out, std::string& error) {
    std::uint64_t size = 0, hash = kFnvOffset;
    std::vector<unsigned char> buffer(kFingerprintBytes);
    for (const std::string& path : paths) {
        // Reading standard input here would take it away from the analysis, so one "-" makes this
        // fixed phrase stand for the whole input, whatever paths are beside it.
        if (path == "-") {
            out = "input standard input";
            return true;
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        // The hash runs on from file to file, so the order of the inputs counts. Their names do
        // not: the same files under other paths give the same text.
        for (std::size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * kFnvPrime;
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            if (end > 0) size += std::uint64_t(end);
        }
        std::fclose(f);
    }
    char text[128];
    std::snprintf(text, sizeof text, "input %zu file%s, %" PRIu64 " bytes, start hash %016" PRIx64, paths.size(),
                  paths.size() == 1 ? "" : "s", size, hash);
    out = text;
    return true;
}

std::string sliceOf(const RunMark& m) {
    return kSliceWords + std::to_string(m.shardIndex) + "/" + std::to_string(m.shardCount);
}

std::string wrap(OutputFormat format, const char* jsonStart, const std::string& text) {
    return format == OutputFormat::Jsonl ? jsonStart + text + kJsonEnd + "\n" : kPgnMark + text + "\n";
}

// The text of a mark line without its wrapping; false when the line is no mark of that kind.
bool unwrap(const std::string& line, const char* jsonStart, std::string& text) {
    std::string body = line;
    if (!body.empty() && body.back() == '\n')
        body.pop_back();
    else
        return false;  // cut off
    // Both kinds of PGN mark start alike, so jsonStart decides nothing here; the callers tell
    // header from footer by the words that follow.
    if (startsWith(body, kPgnMark)) {
        text = body.substr(std::strlen(kPgnMark));
        return true;
    }
    const std::size_t end = std::strlen(kJsonEnd);
    // The length is checked because start and end can share a quote: {"header":"} has 12
    // characters, begins with the 11 of kJsonHeader and ends with the 2 of kJsonEnd, and 12 - 11 -
    // 2 would wrap around.
    if (startsWith(body, jsonStart) && body.size() >= std::strlen(jsonStart) + end &&
        body.compare(body.size() - end, end, kJsonEnd) == 0) {
        text = body.substr(std::strlen(jsonStart), body.size() - std::strlen(jsonStart) - end);
        return true;
    }
    return false;
}

// "RUN; slice I/N" into the mark.
bool readRun(const std::string& text, RunMark& out) {
    // The last match is the one sliceOf appended, even if the run's text holds the same words.
    const std::size_t at = text.rfind(kSliceWords);
    if (at == std::string::npos) return false;
    int index = 0, count = 0;
    char rest = 0;
    // The %c catches anything after the count: "2/8" fills two fields, "2/8x" fills three and is
    // refused. Slices count from 0, so 7/8 is the last of eight and 8/8 is refused; wholeRun
    // relies on this range when it indexes by slice.
    if (std::sscanf(text.c_str() + at + std::strlen(kSliceWords), "%d/%d%c", &index, &count, &rest) != 2 || count < 1 ||
        index < 0 || index >= count)
        return false;
    out.run = text.substr(0, at);
    out.shardIndex = index;
    out.shardCount = count;
    return true;
}
}  // namespace

bool markOfRun(const AnnotatorOptions& options, RunMark& out, std::string& error) {
    std::string input;
    if (!inputOf(options.inputs, input, error)) return false;
    out.run = std::string(kEngineName) + " " + kEngineVersion + "; " + settingsOf(options) + "; " + input;
    out.shardIndex = options.shardIndex;
    out.shardCount = options.shardCount;
    return true;
}

std::string headerLine(OutputFormat format, const RunMark& mark) {
    return wrap(format, kJsonHeader, kHeaderWords + mark.run + sliceOf(mark));
}

std::string footerLine(OutputFormat format, const RunMark& mark, const RunCounts& c) {
    char counts[128];
    std::snprintf(counts, sizeof counts, "%" PRIu64 " games read, %" PRIu64 " written, %" PRIu64 " skipped; ", c.read,
                  c.written, c.skipped);
    return wrap(format, kJsonFooter, kFooterWords + std::string(counts) + mark.run + sliceOf(mark));
}

bool readHeaderLine(const std::string& line, RunMark& out) {
    std::string text;
    return unwrap(line, kJsonHeader, text) && startsWith(text, kHeaderWords) &&
           readRun(text.substr(std::strlen(kHeaderWords)), out);
}

bool readFooterLine(const std::string& line, RunMark& out, RunCounts& counts) {
    std::string text;
    if (!unwrap(line, kJsonFooter, text) || !startsWith(text, kFooterWords)) return false;
    text.erase(0, std::strlen(kFooterWords));
    int used = 0;
    // sscanf returns 3 once the third number is read, even if the words after it differ. %n is
    // reached only when they match too, so used == 0 reveals a mismatch; otherwise it is where the
    // run's text begins.
    if (std::sscanf(text.c_str(), "%" SCNu64 " games read, %" SCNu64 " written, %" SCNu64 " skipped; %n", &counts.read,
                    &counts.written, &counts.skipped, &used) != 3 ||
        used == 0)
        return false;
    return readRun(text.substr(std::size_t(used)), out);
}

bool isMarkLine(const std::string& line) {
    // Only the start is looked at, so a mark line cut off before its newline still counts as a
    // mark here, though readHeaderLine and readFooterLine refuse it.
    return startsWith(line, kPgnMark) || startsWith(line, kJsonHeader) || startsWith(line, kJsonFooter);
}

std::string describeMark(const RunMark& mark) { return mark.run + sliceOf(mark); }
