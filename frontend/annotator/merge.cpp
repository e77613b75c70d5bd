/*
 * Joins the outputs of shards by a sorted merge: each shard holds its next game in head, the
 * lowest number is written, and that shard alone is read on. Footers are known only once every
 * shard is read to its end, so wholeRun comes after the loop. The flag ok carries a failure
 * through the steps: the first one stops further writing, while the files are still closed, so
 * only a merge that passed the checks gets a footer and a report.
 */
#include "frontend/annotator/merge.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/annotator/chunks.h"
#include "frontend/annotator/report.h"

namespace {
// Returns false so that a check can report and give up in one expression.
bool fail(const std::string& message) {
    std::fprintf(stderr, "torvo analyse: %s\n", message.c_str());
    return false;
}

struct Shard {
    std::string path;
    std::FILE* file = nullptr;
    std::unique_ptr<ChunkReader> chunks;
    GameChunk head;
    bool done = false;
    int games = 0;  // read so far
};

// Whether the shards, all read to their ends, are the slices of one run, each
// completed: each has its footer, the same run as the first, the games its
// footer counts, and every slice of the count is there once.
bool wholeRun(const std::vector<Shard>& shards, RunMark& run, RunCounts& counts) {
    std::vector<const Shard*> slices;
    for (const Shard& s : shards) {
        const ChunkReader& r = *s.chunks;
        if (!r.hasFooter())
            return fail(s.path +
                        ": no footer: its run did not complete (killed, or stopped by its time limit); run "
                        "it again with --resume, it goes on where it stopped");
        const RunMark& m = r.footer();
        if (!r.hasHeader() || !(r.header() == m)) return fail(s.path + ": its footer is not its header's run");
        // Both marks can be whole while games between them were lost or added; the count shows it.
        if (std::uint64_t(s.games) != r.footerCounts().written)
            return fail(s.path + ": holds " + std::to_string(s.games) + " games, its footer " +
                        std::to_string(r.footerCounts().written));
        if (slices.empty()) slices.assign(std::size_t(m.shardCount), nullptr);
        const RunMark& first = shards[0].chunks->footer();
        // This comes before slices is indexed: the vector has the first shard's count, and readRun
        // accepts only indexes below a mark's own count, so equal counts keep the index within it.
        if (m.run != first.run || m.shardCount != first.shardCount)
            return fail(s.path + " is no slice of the run of " + shards[0].path + ": " + describeMark(m) + " against " +
                        describeMark(first));
        if (slices[std::size_t(m.shardIndex)])
            return fail(s.path + " and " + slices[std::size_t(m.shardIndex)]->path + " are both slice " +
                        std::to_string(m.shardIndex) + "/" + std::to_string(m.shardCount));
        slices[std::size_t(m.shardIndex)] = &s;
        counts.read += r.footerCounts().read;
        counts.written += r.footerCounts().written;
        counts.skipped += r.footerCounts().skipped;
    }
    // Given only 0/3 and 2/3, slices[1] is still null and slice 1/3 is reported.
    for (std::size_t i = 0; i < slices.size(); ++i)
        if (!slices[i])
            return fail("slice " + std::to_string(i) + "/" + std::to_string(slices.size()) +
                        " is missing (no shard given holds it): run its task, then merge again");
    run = shards[0].chunks->footer();
    run.shardIndex = 0;
    run.shardCount = 1;
    return true;
}
}  // namespace

bool mergeShards(const AnnotatorOptions& options) {
    std::vector<Shard> shards(options.inputs.size());
    OutputFormat format = options.format;
    bool ok = true;
    for (std::size_t i = 0; i < shards.size() && ok; ++i) {
        Shard& s = shards[i];
        s.path = options.inputs[i];
        s.file = std::fopen(s.path.c_str(), "rb");
        if (!s.file) {
            ok = fail("cannot read " + s.path + ": " + std::strerror(errno));
            break;
        }
        // The first shard sets the format by which all the others are read and the marks are
        // written.
        if (i == 0) format = formatOfFile(s.path, s.file);
        s.chunks.reset(new ChunkReader(s.file, format));
    }
    std::FILE* out = nullptr;
    if (ok) {
        out = options.output.empty() ? stdout : std::fopen(options.output.c_str(), "wb");
        if (!out) ok = fail("cannot write " + options.output + ": " + std::strerror(errno));
    }
    // Each shard's games come in input order: the least head goes next.
    auto advance = [&](Shard& s) {
        // The end of a shard is no failure: it only drops out of the choice of the next game.
        if (!s.chunks->next(s.head)) {
            s.done = true;
            return true;
        }
        if (!s.head.complete) return fail(s.path + ": its last game is cut off; finish the shard with --resume first");
        ++s.games;
        return true;
    };
    // The output's header and footer are those of one run over the whole input.
    const bool marked = !options.output.empty();
    RunMark run;
    RunCounts counts;
    auto writeLine = [&](const std::string& line) {
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size())
            return fail(std::string("cannot write the merged output: ") + std::strerror(errno));
        return true;
    };
    for (Shard& s : shards)
        if (ok) ok = advance(s);
    // The header comes before the first game.
    if (ok && marked) {
        for (const Shard& s : shards)
            if (ok && !s.chunks->hasHeader())
                ok = fail(s.path + ": no header line telling what run wrote it: it is no shard of this version");
        if (ok) {
            run = shards[0].chunks->header();
            run.shardIndex = 0;
            run.shardCount = 1;
            ok = writeLine(headerLine(format, run));
        }
    }
    PlayerReport report;
    int last = 0;
    // With shards holding 1, 4 and 2, 3, the heads 1 and 2 give 1, then 4 and 2 give 2, then 3,
    // and 4 last.
    while (ok) {
        Shard* next = nullptr;
        for (Shard& s : shards)
            if (!s.done && (!next || s.head.number < next->head.number)) next = &s;
        if (!next) break;
        // Numbers must rise strictly. If two shards hold game 4, the second copy meets last == 4
        // and stops the merge; as last starts at 0, a game without a number is refused too.
        if (next->head.number <= last) {
            ok = fail(next->path + ": game " + std::to_string(next->head.number) + " comes twice or out of order");
            break;
        }
        last = next->head.number;
        if (std::fwrite(next->head.text.data(), 1, next->head.text.size(), out) != next->head.text.size())
            ok = fail(std::string("cannot write the merged output: ") + std::strerror(errno));
        if (ok && !options.report.empty()) report.add(readGameFigures(format, next->head.text));
        if (ok) ok = advance(*next);
    }
    // The games are already written by now, so a failed check leaves them in the output, but
    // without the footer that marks a completed run.
    if (ok) ok = wholeRun(shards, run, counts);
    if (ok && marked) ok = writeLine(footerLine(format, run, counts));
    for (Shard& s : shards)
        if (s.file) std::fclose(s.file);
    // fclose stands before ok in the condition so that the file is closed after a failure too. Its
    // result matters because buffered data may be written only then, and a full disk can first
    // show here.
    if (out && out != stdout && std::fclose(out) != 0 && ok)
        ok = fail("cannot write " + options.output + ": " + std::strerror(errno));
    if (out == stdout) std::fflush(stdout);
    std::string error;
    if (ok && !options.report.empty() && !report.write(options.report, error)) ok = fail(error);
    return ok;
}
