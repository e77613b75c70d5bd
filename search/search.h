// The search: iterative deepening (think) over a fail-hard alpha-beta search
// with a quiescence search below it. It searches a copy of the position it is
// given, within the limits the front end gives it, and returns its result; it
// learns about waiting input only through the hook the front end installs and
// tells what it finds through the reporter (report.h).
#ifndef TORVO_SEARCH_SEARCH_H
#define TORVO_SEARCH_SEARCH_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/position.h"
#include "search/limits.h"
#include "search/report.h"

constexpr int kMateScore = 10000;  // mated at ply p scores p - 10000
constexpr int kMateBound = 9000;   // beyond +-9000 a score is a mate score

struct SearchResult {
    Move bestMove;  // 0 when there is none
    int score;      // of the last completed root search, for the side to move
    int depth;      // the last completed iteration
    int selDepth;
    std::uint64_t nodes;
    std::int64_t elapsedMs;  // from the start to the end of the search, at least 1
    float meanBranching;     // the mean branching factor of the iterations
    std::uint64_t hashCutoffs;
    int hashFull;      // per mille of the table holding entries of this search
    bool aborted;      // ended by Search::cancel: not to be played
    Move pv[kMaxPly];  // the principal variation of the last iteration
    int pvLength;
    Move reply;  // the opponent's reply the search expects after bestMove (legal), or 0
    Move expectedReply() const { return reply; }
};

class TranspositionTable;
struct SearchWorker;

// Called by every periodic check of a search (about every 1024 nodes): the
// front end looks at waiting input there and may stop the search.
using InputHook = std::function<void()>;

// A search with its workers: the main one and the helpers that search the
// same root beside it on threads of their own. The helper threads are started
// once and wait between searches. It searches over the table it is given and
// tells its thinking to its reporter; several searches, each with a table of
// its own, may run at once on different threads. Its members are defined
// by concern: the deepening in think.cpp, the threads and workers in
// helpers.cpp, stopping and the clock in timeup.cpp.
class Search {
  public:
    explicit Search(TranspositionTable& table);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    TranspositionTable& table() { return table_; }
    void setReporter(SearchReporter* reporter) { reporter_ = reporter; }
    void setInputHook(InputHook hook) { inputHook_ = std::move(hook); }

    // Makes the working state (several MiB each) and the threads of that many
    // workers ready, so that the first search does not pay for them; think
    // makes what it needs when it was not done.
    void prepare(int threads);

    // One search of root's position (and, for repetitions, its history) within
    // the limits. A search that has a legal move completes its first iteration
    // before a budget or a stop ends it. The helpers are told to stop when it
    // returns, and the next search (or waitIdle) waits for them.
    SearchResult think(const Board& root, const SearchLimits& limits);
    // Waits until no helper searches any more (before the table is changed).
    void waitIdle();

    // While a search runs (from the input hook):
    // Ends it as soon as it has a searched move (its first iteration complete).
    void requestStop();
    // Ends it at once, whatever it has: its result is not wanted (the program
    // ends, the game is left, a ponder search's input came).
    void cancel();
    // A ponder search becomes the engine's own: from now on it has budgetMs,
    // and aims at optimumMs (kNoTimeLimit: it uses the budget in full).
    void startClock(std::int64_t budgetMs, std::int64_t optimumMs = kNoTimeLimit);
    // The first move of its principal variation so far (0 when none yet).
    Move bestSoFar() const;

    // For the workers' periodic check.
    void checkInput() {
        if (inputHook_) inputHook_();
    }
    // For the main worker's root: the move it begins, number counting from 1
    // in the root search of the current line (the reporter hears of it now
    // and then).
    void rootMoveBegun(SearchWorker& wk, Move m, int number, int depth);

  private:
    struct Helpers;
    SearchWorker& workerAt(int i);
    void startHelpers(const Board& root, const SearchLimits& limits, std::int64_t startMs);
    static void helperLoop(void* arg);
    void spendLimitedTime(SearchWorker& wk, int elo);

    TranspositionTable& table_;
    SearchReporter* reporter_ = nullptr;
    InputHook inputHook_;
    std::vector<std::unique_ptr<SearchWorker>> workers_;
    std::unique_ptr<Helpers> helpers_;
    SearchWorker* running_ = nullptr;
    std::uint64_t draws_ = 0;  // every strength draw gets a seed of its own
};

// The root window of one depth; a failing bound is widened by 80, the other
// moves 30 the same way, and a second failure on one side opens it fully.
struct AspirationWindow {
    int alpha, beta;
    bool failedLow, failedHigh;
};
AspirationWindow windowAround(int score);
void widenAfterFailLow(AspirationWindow& window);
void widenAfterFailHigh(AspirationWindow& window);

// Null-move depth for the extended depth (the depth plus one in check).
constexpr int nullMoveDepth(int extDepth) { return extDepth - 3 - (extDepth - 3) / 4; }

#endif
