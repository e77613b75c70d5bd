#include "frontend/protocol/input.h"

#include <climits>
#include <cstdlib>

#include "core/decimal.h"
#include "core/platform.h"
#include "frontend/protocol/waitinglines.h"

namespace {
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

WaitingLines* waiting = nullptr;  // the lines kept during a search, read before standard input
const char* lineInput = nullptr;  // the line read on its own, or nullptr

int nextByte() {
    if (lineInput) return *lineInput ? static_cast<unsigned char>(*lineInput++) : -1;
    if (waiting && !waiting->empty()) return waiting->nextByte();
    return readInputByte();
}

int peekByte() {
    if (lineInput) return *lineInput ? static_cast<unsigned char>(*lineInput) : -1;
    if (waiting && !waiting->empty()) return waiting->peekByte();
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
    // Out-of-range numbers are held at the ends of the range on every platform.
    std::int64_t v;
    if (!readDecimalHeld(word, INT_MIN, INT_MAX, v)) return false;
    value = int(v);
    return true;
}

void readWaitingLinesFirst(WaitingLines* lines) { waiting = lines; }

void beginLineInput(const char* text) { lineInput = text; }

void endLineInput() { lineInput = nullptr; }

const char* lineInputLeft() { return lineInput; }
