// The engine counts time in milliseconds. Centiseconds are only what xboard
// reads and prints (its "time" and "otim", the time field of its thinking
// lines) and what the console prints (its thinking table and statistics, the
// perft table): these are the one conversion each way, at the edge where such
// a time is read or printed.
#ifndef TORVO_CORE_TIMEUNITS_H
#define TORVO_CORE_TIMEUNITS_H

#include <cstdint>

constexpr std::int64_t kMsPerCs = 10;
constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kOneHourMs = 3600 * kMsPerSecond;

// A time in centiseconds as milliseconds.
constexpr std::int64_t msFromCs(std::int64_t cs) { return cs * kMsPerCs; }
// A time in milliseconds as whole centiseconds (the part of one left over is dropped).
constexpr std::int64_t csFromMs(std::int64_t ms) { return ms / kMsPerCs; }

#endif
