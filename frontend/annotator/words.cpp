#include "frontend/annotator/words.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

bool readNumber(const char* text, long long low, long long high, long long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno || *end || v < low || v > high) return false;
    out = v;
    return true;
}

bool readShard(const char* text, long long& index, long long& count) {
    const char* slash = text ? std::strchr(text, '/') : nullptr;
    return slash && readNumber(std::string(text, slash).c_str(), 0, kMaxShards, index) &&
           readNumber(slash + 1, 1, kMaxShards, count) && index < count;
}
