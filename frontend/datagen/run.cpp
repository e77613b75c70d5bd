/*
 * Plays the games of one slice on several threads and writes them as training data, or joins the
 * finished slices. The jobs share one Run: each takes the next game, plays it outside the monitor
 * and delivers it, and a finished game waits in a map until those before it are written. The file
 * thus has the same order however many jobs there are. runDatagen makes the writer, the monitor
 * and the players before the first thread starts, and closes the writer after the last has been
 * joined.
 */
#include "frontend/datagen/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "core/attacks.h"
#include "core/keys.h"
#include "core/platform.h"
#include "frontend/annotator/progress.h"
#include "frontend/datagen/options.h"
#include "frontend/engine/evalfile.h"
#include "tools/pgn.h"
#include "tools/san.h"
#include "tools/selfplay.h"
#include "tools/trainingdata.h"

namespace {
constexpr int kUsageStatus = 2;
constexpr int kFailureStatus = 1;
// Records copied at a time by the merge.
constexpr std::size_t kMergeBlock = 4096;

void complain(const std::string& message) { std::fprintf(stderr, "torvo datagen: %s\n", message.c_str()); }

// Holds the monitor for a scope. Without a handle it does nothing: a run whose monitor could not
// be made has a single job and needs no lock.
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

// The start positions of an openings file: the position after each PGN
// game's main line, or each EPD line's; records that cannot be read, and
// positions where the game is over, are left out with a message.
bool readOpenings(const std::string& path, std::vector<Position>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        complain("cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    GameReader reader(f);
    GameRecord record;
    ReplayedGame game;
    while (reader.next(record)) {
        if (!record.error.empty() || !replayGame(record, game)) {
            complain(path + ":" + std::to_string(record.errorLine) + ": " + record.error + "; left out");
            continue;
        }
        if (!noLegalMove(game.positions.back())) out.push_back(game.positions.back());
    }
    std::fclose(f);
    if (out.empty()) complain(path + " holds no opening position to play from");
    return !out.empty();
}

struct Run {
    const DatagenOptions* options = nullptr;
    std::vector<Position> openings;
    TrainingDataWriter writer;
    std::unique_ptr<Progress> progress;

    // Held by the jobs when they take a game and deliver it; a job that has
    // got too far ahead of the output waits on it.
    PlatformMonitor monitor;
    // next - written is the number of games taken but not yet dealt with at the output; written
    // never passes next, so the unsigned difference cannot wrap.
    std::uint64_t next = 0;  // the slice's next game to hand out (counted within the slice)
    std::uint64_t end = 0;   // the slice's games
    std::uint64_t written = 0;
    std::uint64_t maxAhead = 1;
    std::map<std::uint64_t, SelfPlayGame> waiting;
    bool writeFailed = false;
    std::uint64_t played = 0, positions = 0;

    // The game number (in the whole run) of the slice's k-th game.
    std::uint64_t gameNumber(std::uint64_t k) const {
        // Slice 2 of 5 has games 2, 7, 12 and so on: k = 3 gives 2 + 3 * 5 = 17.
        return std::uint64_t(options->shardIndex) + k * std::uint64_t(options->shardCount);
    }

    // False at the end of the slice or after a failed write. With 4 jobs maxAhead is 16, so a
    // seventeenth unwritten game has to wait until the job with the earliest one delivers it. A
    // lone job delivers each game before it takes another and never waits.
    bool take(std::uint64_t& k) {
        Hold hold(monitor);
        while (next - written >= maxAhead && !writeFailed) waitMonitor(monitor);
        if (writeFailed || next >= end) return false;
        k = next++;
        return true;
    }

    // Writes every game whose turn has come, in the slice's order.
    void deliver(std::uint64_t k, SelfPlayGame game) {
        Hold hold(monitor);
        waiting.emplace(k, std::move(game));
        // If game 5 arrives while written is 3, nothing is written; 3 then goes out alone, and 4
        // takes 5 along with it.
        for (auto it = waiting.find(written); it != waiting.end(); it = waiting.find(written)) {
            std::string error;
            // After a failure the games are still taken out and counted in written, unsaved, so
            // that jobs waiting in take wake up and stop.
            if (!writeFailed && !writer.addGames(it->second.records, 1, error)) {
                writeFailed = true;
                complain(error);
            }
            if (!writeFailed) {
                ++played;
                positions += it->second.records.size();
                progress->positionsDone(it->second.records.size());
                progress->gameDone();
            }
            waiting.erase(it);
            ++written;
            notifyMonitor(monitor);
        }
    }
};

struct Job {
    Run* run;
    std::unique_ptr<SelfPlayer> player;
};

void playGames(void* arg) {
    Job& job = *static_cast<Job*>(arg);
    Run& run = *job.run;
    std::uint64_t k = 0;
    while (run.take(k)) run.deliver(k, job.player->play(run.openings, run.options->seed, run.gameNumber(k)));
}

// The slices' outputs one after another into the output, with the counts of all.
bool mergeShards(const DatagenOptions& o) {
    const int count = int(o.inputs.size());
    std::vector<std::unique_ptr<TrainingDataReader>> readers;
    std::string error;
    // Every slice is checked before the output is created, so a bad one leaves an existing output
    // as it was.
    for (int i = 0; i < count; ++i) {
        const std::string& path = o.inputs[std::size_t(i)];
        if (path == o.output) {
            complain(path + " is both a slice and the output");
            return false;
        }
        readers.emplace_back(new TrainingDataReader);
        TrainingDataReader& r = *readers.back();
        if (!r.open(path, error)) {
            complain(error);
            return false;
        }
        if (r.extraBytes() > 0) {
            complain(path + ": its last game is cut off; finish the slice with --resume first");
            return false;
        }
        // The place in the list is taken as the slice's number: with --games 1000 and 3 files,
        // 334, 333 and 333 games are expected.
        const std::uint64_t expected = gamesInShard(o.games, i, count);
        if (o.gamesGiven && r.header().games != expected) {
            complain(path + ": holds " + std::to_string(r.header().games) + " games of the " +
                     std::to_string(expected) + " of slice " + std::to_string(i) + "/" + std::to_string(count) +
                     "; finish it with --resume first");
            return false;
        }
    }
    TrainingDataWriter writer;
    if (!writer.create(o.output, error)) {
        complain(error);
        return false;
    }
    std::vector<PackedRecord> block;
    for (auto& reader : readers) {
        PackedRecord record;
        std::uint64_t left = reader->header().records;
        // Runs at least once, so that a slice with games but no records still adds its games.
        do {
            block.clear();
            while (block.size() < kMergeBlock && left > 0 && reader->nextRaw(record)) {
                block.push_back(record);
                --left;
            }
            if (left > 0 && block.size() < kMergeBlock) {
                complain(reader->error());
                return false;
            }
            // The slice's games go with its last block alone: 10000 records are added as 4096,
            // 4096 and 1808, with 0, 0 and then all the games.
            if (!writer.addGames(block, left == 0 ? reader->header().games : 0, error)) {
                complain(error);
                return false;
            }
        } while (left > 0);
    }
    if (!writer.close(error)) {
        complain(error);
        return false;
    }
    return true;
}
}  // namespace

int runDatagen(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        std::fputs(datagenUsage(), stdout);
        return 0;
    }
    DatagenOptions o;
    std::string error;
    if (!parseDatagenOptions(argc, argv, o, error)) {
        complain(error);
        std::fputs("Try \"torvo datagen --help\".\n", stderr);
        return kUsageStatus;
    }
    initAttacks();
    initKeys();
    if (o.merge) return mergeShards(o) ? 0 : kFailureStatus;

    Run run;
    run.options = &o;
    if (!o.openings.empty() && !readOpenings(o.openings, run.openings)) return kFailureStatus;
    // Read before the output is touched: a wrong file name costs nothing.
    Network network;
    SelfPlaySettings play = o.play;
    if (!o.network.empty()) {
        if (!readNetworkFile(o.network, network, error)) {
            complain(o.network + ": " + error);
            return kFailureStatus;
        }
        // network is declared before workers in this function, so it outlasts the players that are
        // given this pointer.
        play.network = &network;
    }
    if (!(o.resume ? run.writer.resume(o.output, error) : run.writer.create(o.output, error))) {
        complain(error);
        return kFailureStatus;
    }
    const std::uint64_t before = run.writer.header().games;
    run.end = gamesInShard(o.games, o.shardIndex, o.shardCount);
    // An output with 2 games of slice 1/4 in a run of 10 (games 1, 5, 9) goes on at k = 2, game 9.
    // The minimum keeps toPlay at 0 when the file already holds more games than are asked for.
    run.next = run.written = std::min(before, run.end);
    const std::uint64_t toPlay = run.end - run.next;

    int jobs = o.jobs > 0 ? o.jobs : usableProcessors();
    // No more jobs than games, but at least one, as the calling thread uses workers[0].
    if (std::uint64_t(jobs) > toPlay) jobs = int(std::max<std::uint64_t>(toPlay, 1));
    if (!createMonitor(run.monitor)) jobs = 1;
    // The games waiting for an earlier one to be written stay few.
    run.maxAhead = 4 * std::uint64_t(jobs);
    std::vector<Job> workers(static_cast<std::size_t>(jobs));
    for (Job& job : workers) {
        job.run = &run;
        job.player.reset(new SelfPlayer(play));
        if (!job.player->ready()) {
            complain("no memory for a transposition table of " + std::to_string(o.play.hashMiB) + " MiB");
            return kFailureStatus;
        }
    }

    const bool bar = o.progress && standardErrorIsTerminal();
    run.progress.reset(new Progress(int(std::min<std::uint64_t>(toPlay, INT32_MAX)), bar, o.logEvery));
    std::vector<PlatformThread> threads(workers.size() - 1);
    std::size_t started = 0;
    // A thread that fails to start leaves its slot in threads to the next; no game is lost, since
    // games are handed out on demand and not shared out beforehand.
    for (std::size_t i = 1; i < workers.size(); ++i)
        if (startThread(threads[started], playGames, &workers[i])) ++started;
    playGames(&workers[0]);
    // The jobs use the monitor and the writer, so both have to last until here.
    for (std::size_t i = 0; i < started; ++i) joinThread(threads[i]);
    if (run.monitor.handle) destroyMonitor(run.monitor);
    run.progress->finish();

    // Closed even after a failed write, but then without a second message.
    if (!run.writer.close(error) && !run.writeFailed) {
        complain(error);
        run.writeFailed = true;
    }
    const double seconds = run.progress->seconds();
    std::fprintf(stderr,
                 "torvo datagen: %llu games played, %llu done before; %llu positions in %.1f s (%.1f positions/s, "
                 "%d job%s)\n",
                 (unsigned long long)run.played, (unsigned long long)before, (unsigned long long)run.positions, seconds,
                 seconds > 0 ? double(run.positions) / seconds : 0.0, jobs, jobs == 1 ? "" : "s");
    return run.writeFailed ? kFailureStatus : 0;
}
