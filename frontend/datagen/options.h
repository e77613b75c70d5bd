// The words of "torvo datagen": the games of the run, the search of every
// move, the seed, the slice, the parallel jobs, the output; or the merge of
// the slices' outputs.
#ifndef TORVO_FRONTEND_DATAGEN_OPTIONS_H
#define TORVO_FRONTEND_DATAGEN_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/selfplay.h"

constexpr std::uint64_t kDefaultDatagenGames = 1000;
constexpr std::uint64_t kDefaultDatagenSeed = 1;

struct DatagenOptions {
    std::uint64_t games = kDefaultDatagenGames;  // games of the whole run, all slices together
    bool gamesGiven = false;
    SelfPlaySettings play;
    bool maxNodesGiven = false;
    std::uint64_t seed = kDefaultDatagenSeed;
    int shardIndex = 0, shardCount = 1;
    int jobs = 0;  // 0: one per processor this process may run on
    bool resume = false;
    std::string output;
    std::string openings;  // a PGN or EPD file of start positions; empty: the start position
    std::string network;   // a network file the searches evaluate with; empty: the linear evaluation
    bool progress = true;  // when standard error is a terminal
    int logEvery = 100;    // games between log lines otherwise
    bool merge = false;
    std::vector<std::string> inputs;  // the slices' outputs to merge, in slice order
};

// Reads the words after "datagen"; false with a message in error on a mistake.
bool parseDatagenOptions(int argc, char** argv, DatagenOptions& out, std::string& error);

// The usage text of "torvo datagen".
const char* datagenUsage();

// The games of a run of `games` that slice index of count plays: those
// numbered g with g % count == index (numbered from 0).
inline std::uint64_t gamesInShard(std::uint64_t games, int index, int count) {
    return games > std::uint64_t(index)
               ? (games - std::uint64_t(index) + std::uint64_t(count) - 1) / std::uint64_t(count)
               : 0;
}

#endif
