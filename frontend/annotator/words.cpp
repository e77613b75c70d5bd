/*
 * Splits the word at its first slash: "3/8" passes, while "8/8", a missing slash or a null word
 * fails.
 */
#include "frontend/annotator/words.h"

#include <cstring>
#include <string>

bool readShard(const char* text, std::int64_t& index, std::int64_t& count) {
    const char* slash = text ? std::strchr(text, '/') : nullptr;
    return slash && readDecimalWithin(std::string(text, slash).c_str(), 0, kMaxShards, index) &&
           readDecimalWithin(slash + 1, 1, kMaxShards, count) && index < count;
}
