#include "frontend/input.h"

#include <climits>
#include <cstdlib>

#include "core/platform.h"

namespace {
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool readWord(char* word) {
    int c;
    do c = readInputByte();
    while (c != -1 && isBlank(c));
    if (c == -1) {
        word[0] = 0;
        return false;
    }
    int n = 0;
    while (c != -1 && !isBlank(c)) {
        if (n < kWordSize - 1) word[n++] = char(c);
        int next = peekInputByte();
        if (next == -1 || isBlank(next)) break;
        c = readInputByte();
    }
    word[n] = 0;
    return true;
}

namespace {
// The rest of the current line into text[size], the excess dropped; false when
// the input had ended before anything of the line was read.
bool readLineInto(char* text, int size) {
    int n = 0;
    int c = readInputByte();
    if (c == -1) {
        text[0] = 0;
        return false;
    }
    for (; c != -1 && c != '\n'; c = readInputByte()) {
        if (c == '\r' && peekInputByte() == '\n') continue;
        if (n < size - 1) text[n++] = char(c);
    }
    text[n] = 0;
    return true;
}
}  // namespace

void readRestOfLine(char* text) { readLineInto(text, kRestOfLineSize); }

bool readLine(char* line) { return readLineInto(line, kLineSize); }

bool readInteger(int& value) {
    char word[kWordSize];
    if (!readWord(word)) return false;
    char* end = nullptr;
    long long v = std::strtoll(word, &end, 10);
    if (end == word || *end != 0) return false;
    // Out-of-range numbers are held at the ends of the range on every platform.
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
    return true;
}
