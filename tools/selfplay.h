// Self-play games of the strong search for the evaluation network's training
// data. Game g of a run starts from an opening (the start position, or one of
// the given ones) and a few random legal plies drawn by a generator seeded
// with (seed, g); then the strong search plays both sides at a node limit per
// move, one thread, from a table emptied for the game, so that the same game
// comes out on every run and every build. The game ends by mate, stalemate,
// the fifty-move rule, threefold repetition, bare material, or adjudication:
// a win when the score stays beyond kWinScore for the same side through
// kWinPlies plies in a row (both sides' searches agreeing), a draw when it
// stays within kDrawScore of 0 through kDrawPlies plies from ply
// kDrawFromPly on, and a draw at kMaxSelfPlayPlies plies. Every position the
// search played from is kept (with the game's result) unless it is in check,
// its best move is a capture or a promotion, its score is a mate score, or it
// came from the random plies.
#ifndef TORVO_TOOLS_SELFPLAY_H
#define TORVO_TOOLS_SELFPLAY_H

#include <cstdint>
#include <memory>
#include <vector>

#include "core/position.h"
#include "tools/searcher.h"
#include "tools/trainingdata.h"

// The defaults of a run.
constexpr std::uint64_t kDefaultSoftNodes = 5000;
constexpr int kHardNodeFactor = 4;  // the hard cap, in soft limits, unless one is given
constexpr int kDefaultMinRandomPlies = 8;
constexpr int kDefaultMaxRandomPlies = 9;
constexpr int kMaxRandomPlies = 100;
// Adjudication.
constexpr int kWinScore = 1000;
constexpr int kWinPlies = 4;
constexpr int kDrawScore = 10;
constexpr int kDrawPlies = 12;
constexpr int kDrawFromPly = 80;
constexpr int kMaxSelfPlayPlies = 800;
// Random openings that end the game (mate, stalemate) are drawn again, this many times at most.
constexpr int kRandomOpeningAttempts = 100;

struct SelfPlaySettings {
    std::uint64_t softNodes = kDefaultSoftNodes;
    std::uint64_t maxNodes = kHardNodeFactor * kDefaultSoftNodes;  // the hard cap of every search
    int hashMiB = 16;
    int minRandomPlies = kDefaultMinRandomPlies;
    int maxRandomPlies = kDefaultMaxRandomPlies;
    // The network the searches evaluate with (held by the caller through the
    // run); none: the strong search's linear evaluation.
    const Network* network = nullptr;
};

enum class GameEnd { Mate, Stalemate, FiftyMoves, Repetition, BareMaterial, WinAdjudged, DrawAdjudged, Length };

struct SelfPlayGame {
    std::vector<PackedRecord> records;  // the kept positions, in the order they came
    int whiteResult = kResultDraw;      // kResultLoss, kResultDraw, kResultWin for White
    GameEnd end = GameEnd::Length;
    int plies = 0;        // from the game's first position (the opening) to its end
    int randomPlies = 0;  // of them, played at random
};

// A generator of one game's random choices (SplitMix64 over the seed and the game's number).
class GameRandom {
  public:
    GameRandom(std::uint64_t seed, std::uint64_t game);
    std::uint64_t next();
    // A number in [0, n) for n > 0.
    int below(int n);

  private:
    std::uint64_t state_;
};

class SelfPlayer {
  public:
    explicit SelfPlayer(const SelfPlaySettings& settings);
    ~SelfPlayer();
    // False when no table of the size asked for could be had.
    bool ready() const;
    // Plays game number `game` of the run seeded `seed`, from one of the
    // openings (drawn by the game's generator) or, without any, from the
    // start position. Needs the attack and key tables.
    SelfPlayGame play(const std::vector<Position>& openings, std::uint64_t seed, std::uint64_t game);

  private:
    SelfPlaySettings settings_;
    PositionSearcher searcher_;
    std::vector<Position> records_;  // the game board's history
};

#endif
