#include "frontend/protocol/input.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform.h"

namespace {
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string deferred;             // lines kept during a search, each ended by a line end
std::size_t deferredTaken = 0;    // how much of them has been read
const char* lineInput = nullptr;  // the line read on its own, or nullptr

int nextByte() {
    if (lineInput) return *lineInput ? static_cast<unsigned char>(*lineInput++) : -1;
    if (deferredTaken < deferred.size()) {
        const int c = static_cast<unsigned char>(deferred[deferredTaken++]);
        if (deferredTaken == deferred.size()) clearDeferredInput();
        return c;
    }
    return readInputByte();
}

int peekByte() {
    if (lineInput) return *lineInput ? static_cast<unsigned char>(*lineInput) : -1;
    if (deferredTaken < deferred.size()) return static_cast<unsigned char>(deferred[deferredTaken]);
    return peekInputByte();
}

// The rest of the current line of the input that next and peek read into
// text[size], the excess dropped; false when the input had ended before
// anything of the line was read.
bool readLineInto(char* text, int size, int (*next)(), int (*peek)()) {
    int n = 0;
    int c = next();
    if (c == -1) {
        text[0] = 0;
        return false;
    }
    for (; c != -1 && c != '\n'; c = next()) {
        if (c == '\r' && peek() == '\n') continue;
        if (n < size - 1) text[n++] = char(c);
    }
    text[n] = 0;
    return true;
}
}  // namespace

bool readWord(char* word) {
    int c;
    do c = nextByte();
    while (c != -1 && isBlank(c));
    if (c == -1) {
        word[0] = 0;
        return false;
    }
    int n = 0;
    while (c != -1 && !isBlank(c)) {
        if (n < kWordSize - 1) word[n++] = char(c);
        int next = peekByte();
        if (next == -1 || isBlank(next)) break;
        c = nextByte();
    }
    word[n] = 0;
    return true;
}

void readRestOfLine(char* text) { readLineInto(text, kRestOfLineSize, nextByte, peekByte); }

bool readLine(char* line) { return readLineInto(line, kLineSize, nextByte, peekByte); }

bool readNewLine(char* line) { return readLineInto(line, kLineSize, readInputByte, peekInputByte); }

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

bool deferLine(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    if (deferred.size() - deferredTaken + size > kMaxDeferredBytes) return false;
    deferred += text;
    deferred += '\n';
    return true;
}

bool deferredWordWaiting() {
    for (std::size_t i = deferredTaken; i < deferred.size(); ++i)
        if (!isBlank(static_cast<unsigned char>(deferred[i]))) return true;
    return false;
}

void clearDeferredInput() {
    deferred.clear();
    deferredTaken = 0;
}

void beginLineInput(const char* text) { lineInput = text; }

void endLineInput() { lineInput = nullptr; }

const char* lineInputLeft() { return lineInput; }
