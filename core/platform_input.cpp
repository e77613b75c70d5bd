// Standard input as the engine reads it, alike on every system: our own
// buffer in front of the system's input (so the "is input waiting" test also
// sees bytes already taken from it), and input given in memory (tests,
// fuzzing) in place of it.
#include <cstring>
#include <vector>

#include "core/platform.h"
#include "core/platform_system.h"

namespace {
// The buffer grows while a line longer than it arrives (up to a bound), so
// that the question "is a whole line waiting" can be answered without blocking.
constexpr int kFirstBufferSize = 4096;
constexpr int kMaxBufferSize = 1 << 24;
std::vector<char> storage(kFirstBufferSize);
char* buffer = storage.data();
int bufferStart = 0, bufferEnd = 0;
bool endOfInput = false;

// Input given in memory (tests, fuzzing, the web page's engine without shared
// memory) instead of standard input. With memoryMore the end of these bytes is
// only a pause: reads find the end there, but nothing is waiting.
const char* memoryInput = nullptr;
std::size_t memoryLeft = 0;
bool memoryMore = false;

int room() { return int(storage.size()) - bufferEnd; }

// Makes room at the end: the bytes taken are dropped from the front, and a
// full buffer doubles (up to its bound); false when it is full at its bound.
bool makeRoom() {
    if (room() > 0) return true;
    if (bufferStart > 0) {
        std::memmove(buffer, buffer + bufferStart, std::size_t(bufferEnd - bufferStart));
        bufferEnd -= bufferStart;
        bufferStart = 0;
        return true;
    }
    if (storage.size() >= std::size_t(kMaxBufferSize)) return false;
    storage.resize(storage.size() * 2);
    buffer = storage.data();
    return true;
}

// Moves the next bytes of memory input into the buffer; the input ends after them.
bool fillFromMemory() {
    const std::size_t free = std::size_t(room());
    const std::size_t n = memoryLeft < free ? memoryLeft : free;
    std::memcpy(buffer + bufferEnd, memoryInput, n);
    memoryInput += n;
    memoryLeft -= n;
    bufferEnd += int(n);
    if (n == 0 && !memoryMore) endOfInput = true;
    return n > 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void compact() {
    if (bufferStart == bufferEnd) bufferStart = bufferEnd = 0;
}

// Reads whatever the input gives (at least one byte unless the input ended):
// the bytes given in memory when there are such, otherwise the system's.
bool fillBlocking() {
    compact();
    if (endOfInput || room() == 0) return bufferStart < bufferEnd;
    if (memoryInput) return fillFromMemory();
    const int got = systemRead(buffer + bufferEnd, room());
    if (got <= 0) {
        endOfInput = true;
        return false;
    }
    bufferEnd += got;
    return true;
}

// Drops leading whitespace; true when a non-blank byte is buffered.
bool bufferedWord() {
    while (bufferStart < bufferEnd && isSpace(buffer[bufferStart])) ++bufferStart;
    compact();
    return bufferStart < bufferEnd;
}

// Whether the system holds a word or the end of input, looked at without
// blocking; what it holds is moved into the buffer.
// Takes what the system holds now into the buffer's room, without blocking:
// the bytes taken (0 when nothing waits), or -1 when the input has ended or
// signals a line that only a blocking read can take.
int takeSystemInput() {
    const int got = systemTryRead(buffer + bufferEnd, room());
    if (got == kSystemInputSignalled) return -1;
    if (got == kSystemInputEnded) {
        endOfInput = true;
        return -1;
    }
    bufferEnd += got;
    return got;
}

bool systemInputWaiting() {
    for (;;) {
        compact();
        if (room() == 0) return true;
        const int got = takeSystemInput();
        if (got < 0) return true;
        if (got == 0) return false;
        if (bufferedWord()) return true;
    }
}

// Whether a line end is among the bytes buffered but not taken.
bool bufferedLineEnd() {
    return std::memchr(buffer + bufferStart, '\n', std::size_t(bufferEnd - bufferStart)) != nullptr;
}
}  // namespace

bool lineWaiting() {
    if (endOfInput || bufferedLineEnd()) return true;
    for (;;) {
        if (!makeRoom()) return true;  // a line longer than any buffer: its start is taken now
        int got;
        if (memoryInput) {
            if (memoryLeft == 0) {
                if (!memoryMore) endOfInput = true;
                return endOfInput;
            }
            const int before = bufferEnd;
            fillFromMemory();
            got = bufferEnd - before;
        } else {
            got = takeSystemInput();
            if (got < 0) return true;
            if (got == 0) return false;
        }
        if (got > 0 && std::memchr(buffer + bufferEnd - got, '\n', std::size_t(got))) return true;
    }
}

bool inputWaiting() {
    if (endOfInput || bufferedWord()) return true;
    if (memoryInput) {
        // Input given in memory has all arrived: a word, or the end (or, when
        // more may come, nothing).
        while (!bufferedWord())
            if (!fillFromMemory()) return endOfInput;
        return true;
    }
    return systemInputWaiting();
}

bool inputEnded() {
    if (bufferedWord()) return false;
    if (!endOfInput) inputWaiting();
    return endOfInput && bufferStart == bufferEnd;
}

int readInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart++]);
}

int peekInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart]);
}

void setInputFromMemory(const char* data, std::size_t size, bool more) {
    memoryInput = data ? data : "";
    memoryLeft = data ? size : 0;
    memoryMore = more;
    bufferStart = bufferEnd = 0;
    endOfInput = false;
}
