// The number words that the tools' command lines share ("torvo analyse",
// "torvo datagen"): a whole number in a range, and a slice "I/N".
#ifndef TORVO_FRONTEND_ANNOTATOR_WORDS_H
#define TORVO_FRONTEND_ANNOTATOR_WORDS_H

// The most slices a run may be split into.
constexpr long long kMaxShards = 1000000;

// A whole decimal number in [low, high]; false for anything else (nullptr too).
bool readNumber(const char* text, long long low, long long high, long long& out);

// "I/N" with 0 <= I < N <= kMaxShards: the I-th of N slices.
bool readShard(const char* text, long long& index, long long& count);

#endif
