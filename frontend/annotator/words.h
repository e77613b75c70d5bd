// The slice word that the tools' command lines share ("torvo analyse",
// "torvo datagen"); their numbers are read by core/decimal.h.
#ifndef TORVO_FRONTEND_ANNOTATOR_WORDS_H
#define TORVO_FRONTEND_ANNOTATOR_WORDS_H

#include <cstdint>

#include "core/decimal.h"

// The most slices a run may be split into.
constexpr std::int64_t kMaxShards = 1000000;

// "I/N" with 0 <= I < N <= kMaxShards: the I-th of N slices.
bool readShard(const char* text, std::int64_t& index, std::int64_t& count);

#endif
