#include "frontend/annotator/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "core/attacks.h"
#include "core/keys.h"
#include "core/platform.h"
#include "frontend/annotator/chunks.h"
#include "frontend/annotator/gametext.h"
#include "frontend/annotator/inputs.h"
#include "frontend/annotator/marks.h"
#include "frontend/annotator/merge.h"
#include "frontend/annotator/options.h"
#include "frontend/annotator/progress.h"
#include "frontend/annotator/report.h"
#include "tools/annotate.h"
#include "tools/openings.h"
#include "tools/pgn.h"
#include "tools/searcher.h"

namespace {
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;

// The monitor of a run, held for the short turns the jobs take at the input and the output.
class Hold {
  public:
    explicit Hold(PlatformMonitor& m) : m_(m) {
        if (m_.handle) lockMonitor(m_);
    }
    ~Hold() {
        if (m_.handle) unlockMonitor(m_);
    }

  private:
    PlatformMonitor& m_;
};

void complain(const std::string& message) { std::fprintf(stderr, "torvo analyse: %s\n", message.c_str()); }

// One game's outcome, waiting for its turn at the output.
struct Outcome {
    std::string text;     // the output, when analysed
    std::string problem;  // why it was skipped, when it could not be read
    std::uint64_t positions = 0;
};

struct Run {
    const AnnotatorOptions* options = nullptr;
    InputSet inputs;
    std::set<int> finished;  // games an earlier run wrote (--resume)
    std::FILE* out = nullptr;
    bool marked = false;  // the output is a file: a header first, a footer when the run completes
    RunMark mark;
    std::string annotator;  // the Annotator tag of PGN games
    PlayerReport report;    // of the games in the output (--report)
    std::unique_ptr<Progress> progress;
    bool bar = false;  // the progress bar holds the last line of standard error

    // Held by the jobs at the input and the output; a job that has got too far
    // ahead of the output waits on it.
    PlatformMonitor monitor;
    int maxAhead = 1;  // games taken but not yet written
    int taken = 0;     // games handed to jobs, in order

    std::map<int, Outcome> waiting;  // by the order they were taken in
    int written = 0;
    bool writeFailed = false;
    int analysed = 0, unreadable = 0;
    int unwritten = 0;  // analysed, but the output could not take them
    std::uint64_t positions = 0;

    // The next game of the slice that is still to do, with the file it comes
    // from; false when none is left.
    bool take(GameRecord& record, int& order, std::string& path) {
        Hold hold(monitor);
        while (taken - written >= maxAhead && !writeFailed) waitMonitor(monitor);
        for (;;) {
            if (writeFailed || !inputs.next(record)) return false;
            if (!inShard(record.number, options->shardIndex, options->shardCount)) continue;
            if (finished.count(record.number)) continue;
            path = inputs.currentPath();
            order = taken++;
            return true;
        }
    }

    // Writes every outcome whose turn has come, each whole, and flushes.
    void deliver(int order, Outcome outcome) {
        Hold hold(monitor);
        waiting.emplace(order, std::move(outcome));
        for (auto it = waiting.find(written); it != waiting.end(); it = waiting.find(written)) {
            Outcome& o = it->second;
            if (!o.problem.empty()) {
                if (bar) std::fputc('\n', stderr);
                complain(o.problem + "; skipped");
                ++unreadable;
            } else if (writeFailed) {
                ++unwritten;
            } else if (std::fwrite(o.text.data(), 1, o.text.size(), out) != o.text.size() || std::fflush(out) != 0) {
                writeFailed = true;
                complain(std::string("cannot write the output: ") + std::strerror(errno));
                ++unwritten;
            } else {
                ++analysed;
                positions += o.positions;
                if (!options->report.empty()) report.add(readGameFigures(options->format, o.text));
            }
            if (progress) progress->gameDone();
            waiting.erase(it);
            ++written;
            notifyMonitor(monitor);
        }
    }
};

struct Job {
    Run* run;
    std::unique_ptr<PositionSearcher> searcher;
};

void annotateGames(void* arg) {
    Job& job = *static_cast<Job*>(arg);
    Run& run = *job.run;
    GameRecord record;
    ReplayedGame game;
    int order = 0;
    std::string path;
    while (run.take(record, order, path)) {
        Outcome o;
        if (!record.error.empty() || !replayGame(record, game)) {
            o.problem = path + ":" + std::to_string(record.errorLine) + ": game " + std::to_string(record.number) +
                        ": " + record.error;
        } else {
            addOpeningTags(record, game);
            const GameAnnotation analysis = annotateGame(
                game, *job.searcher,
                [&run] {
                    Hold hold(run.monitor);
                    run.progress->positionDone();
                },
                bookMoves(record, run.options->skipPlies), run.options->secondLook);
            o.text =
                run.options->format == OutputFormat::Pgn
                    ? pgnText(withOutputTags(record, figuresOf(record, game, analysis), run.annotator), game, analysis)
                    : jsonlText(record, game, analysis);
            o.positions = analysis.positions.size();
        }
        run.deliver(order, std::move(o));
    }
}

// The games of the slice in the inputs, for the progress's time left.
int countGames(const AnnotatorOptions& o, const std::set<int>& finished) {
    for (const std::string& p : o.inputs)
        if (p == "-") return 0;
    InputSet inputs;
    std::string error;
    if (!inputs.open(o.inputs, error)) return 0;
    GameRecord record;
    int count = 0;
    while (inputs.next(record))
        if (inShard(record.number, o.shardIndex, o.shardCount) && !finished.count(record.number)) ++count;
    return count;
}

// Writes a mark line; false (with the run's write failure) when it cannot.
bool writeMark(Run& run, const std::string& line) {
    if (std::fwrite(line.data(), 1, line.size(), run.out) == line.size() && std::fflush(run.out) == 0) return true;
    complain(std::string("cannot write the output: ") + std::strerror(errno));
    run.writeFailed = true;
    return false;
}

// Whether an existing output is this run's to resume: its header must be this
// run's (the same engine, settings, input and slice).
bool sameRun(const ChunkReader& chunks, const Run& run, const AnnotatorOptions& o, bool anyGame) {
    if (chunks.hasHeader() && chunks.header() == run.mark) return true;
    if (!chunks.hasHeader() && !anyGame) return true;  // killed before it wrote anything
    if (!chunks.hasHeader())
        complain(o.output + " has no header line telling what run wrote it: it cannot be resumed");
    else
        complain(o.output + " was written by another run: " + describeMark(chunks.header()) + "; this run is " +
                 describeMark(run.mark) + ": it cannot be resumed (give another --output, or remove it)");
    return false;
}

// Keeps the finished games of an existing output (cutting off a game the
// earlier run did not finish writing, and its footer) and opens it for more.
bool openForResume(Run& run, const AnnotatorOptions& o) {
    std::FILE* in = std::fopen(o.output.c_str(), "rb");
    std::uint64_t keep = 0;
    if (in) {
        const int c = std::getc(in);
        if (c != EOF && (c == '{') != (o.format == OutputFormat::Jsonl)) {
            std::fclose(in);
            complain(o.output + " was not written in the format asked for: it cannot be resumed");
            return false;
        }
        std::rewind(in);
        ChunkReader chunks(in, o.format);
        GameChunk chunk;
        bool anyGame = false;
        std::set<int> finished;
        while (chunks.next(chunk)) {
            anyGame = true;
            if (!chunk.complete) break;
            finished.insert(chunk.number);
            keep = chunks.completeBytes();
            if (!o.report.empty()) run.report.add(readGameFigures(o.format, chunk.text));
        }
        std::fclose(in);
        if (!sameRun(chunks, run, o, anyGame)) return false;
        run.finished = std::move(finished);
        std::error_code ec;
        if (std::filesystem::file_size(o.output, ec) != keep) std::filesystem::resize_file(o.output, keep, ec);
        if (ec) {
            complain("cannot cut " + o.output + " to its finished games: " + ec.message());
            return false;
        }
    }
    run.out = std::fopen(o.output.c_str(), "ab");
    if (!run.out) {
        complain("cannot write " + o.output + ": " + std::strerror(errno));
        return false;
    }
    // An output that cannot take its header takes no game: the run goes on to its summary.
    if (keep == 0) writeMark(run, headerLine(o.format, run.mark));
    return true;
}
}  // namespace

int runAnnotator(int argc, char** argv) {
    AnnotatorOptions o;
    std::string error;
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        std::fputs(annotatorUsage(), stdout);
        return 0;
    }
    if (!parseAnnotatorOptions(argc, argv, o, error)) {
        complain(error);
        std::fputs("Try \"torvo analyse --help\".\n", stderr);
        return kUsageStatus;
    }
    if (o.merge) return mergeShards(o) ? 0 : kFailureStatus;

    initAttacks();
    initKeys();
    Run run;
    run.options = &o;
    if (!run.inputs.open(o.inputs, error)) {
        complain(error);
        return kFailureStatus;
    }
    run.marked = !o.output.empty();
    if (run.marked && !markOfRun(o, run.mark, error)) {
        complain(error);
        return kFailureStatus;
    }
    if (o.output.empty()) {
        run.out = stdout;
    } else if (o.resume) {
        if (!openForResume(run, o)) return kFailureStatus;
    } else if (!(run.out = std::fopen(o.output.c_str(), "wb"))) {
        complain("cannot write " + o.output + ": " + std::strerror(errno));
        return kFailureStatus;
    } else {
        writeMark(run, headerLine(o.format, run.mark));  // when it fails, no game is taken
    }
    run.annotator = annotatorOf(o);

    int jobs = o.jobs > 0 ? o.jobs : std::max(1, usableProcessors() / std::max(1, o.limits.threads));
    if (!PositionSearcher::parallel() || !createMonitor(run.monitor)) jobs = 1;
    // The outcomes waiting for an earlier game to be written stay few.
    run.maxAhead = 4 * jobs;
    std::vector<Job> workers(static_cast<std::size_t>(jobs));
    for (Job& job : workers) {
        job.run = &run;
        job.searcher.reset(new PositionSearcher(o.limits));
        if (!job.searcher->ready()) {
            complain("no memory for a transposition table of " + std::to_string(o.limits.hashMiB) + " MiB");
            return kFailureStatus;
        }
    }

    run.bar = o.progress && standardErrorIsTerminal();
    run.progress.reset(new Progress(countGames(o, run.finished), run.bar, o.logEvery));
    std::vector<PlatformThread> threads(workers.size() - 1);
    std::size_t started = 0;
    for (std::size_t i = 1; i < workers.size(); ++i)
        if (startThread(threads[started], annotateGames, &workers[i])) ++started;
    annotateGames(&workers[0]);
    for (std::size_t i = 0; i < started; ++i) joinThread(threads[i]);
    if (run.monitor.handle) destroyMonitor(run.monitor);
    run.progress->finish();

    // The footer tells a reader that the run completed: every game of the slice is in the output,
    // or was reported as unreadable.
    if (run.marked && !run.writeFailed) {
        RunCounts counts;
        counts.written = run.finished.size() + std::uint64_t(run.analysed);
        counts.skipped = std::uint64_t(run.unreadable);
        counts.read = counts.written + counts.skipped;
        writeMark(run, footerLine(o.format, run.mark, counts));
    }
    if (run.out != stdout && std::fclose(run.out) != 0 && !run.writeFailed) {
        complain("cannot write " + o.output + ": " + std::strerror(errno));
        run.writeFailed = true;
    }
    bool reportFailed = false;
    if (!o.report.empty() && !run.report.write(o.report, error)) {
        complain(error);
        reportFailed = true;
    }
    const double seconds = run.progress->seconds();
    const std::string unwritten =
        run.unwritten ? ", " + std::to_string(run.unwritten) + " analysed but not written (the output failed)" : "";
    std::fprintf(stderr,
                 "torvo analyse: %d games analysed, %d skipped as unreadable, %zu done before%s; %llu positions "
                 "in %.1f s (%.1f positions/s, %d job%s)\n",
                 run.analysed, run.unreadable, run.finished.size(), unwritten.c_str(),
                 (unsigned long long)run.positions, seconds, seconds > 0 ? double(run.positions) / seconds : 0.0, jobs,
                 jobs == 1 ? "" : "s");
    return run.writeFailed || reportFailed ? kFailureStatus : 0;
}
