#include "core/platform.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {
// Our own input buffer, so that the waiting-input test also sees bytes that
// were already taken from the operating system.
char buffer[4096];
int bufferStart = 0, bufferEnd = 0;
bool endOfInput = false;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void compact() {
    if (bufferStart == bufferEnd) bufferStart = bufferEnd = 0;
}

// Reads whatever the system gives (at least one byte unless the input ended).
bool fillBlocking();

// Drops leading whitespace; true when a non-blank byte is buffered.
bool bufferedWord() {
    while (bufferStart < bufferEnd && isSpace(buffer[bufferStart])) ++bufferStart;
    compact();
    return bufferStart < bufferEnd;
}

#ifdef _WIN32
HANDLE inputHandle = nullptr;
bool initialised = false;
bool isPipe = false;

void initInput() {
    if (initialised) return;
    initialised = true;
    inputHandle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(inputHandle, &mode)) {
        isPipe = true;
    } else {
        isPipe = false;
        // Window and mouse events must not count as typed input.
        SetConsoleMode(inputHandle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(inputHandle);
    }
}

bool fillBlocking() {
    initInput();
    compact();
    if (endOfInput || bufferEnd == int(sizeof buffer)) return bufferStart < bufferEnd;
    DWORD got = 0;
    if (!ReadFile(inputHandle, buffer + bufferEnd, DWORD(sizeof buffer - bufferEnd), &got, nullptr) || got == 0) {
        endOfInput = true;
        return false;
    }
    bufferEnd += int(got);
    return true;
}
#else
bool fillBlocking() {
    compact();
    if (endOfInput || bufferEnd == int(sizeof buffer)) return bufferStart < bufferEnd;
    for (;;) {
        ssize_t got = read(0, buffer + bufferEnd, sizeof buffer - bufferEnd);
        if (got > 0) {
            bufferEnd += int(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        endOfInput = true;
        return false;
    }
}
#endif
}  // namespace

#ifdef _WIN32
void platformInit() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int clockCs() {
    static const ULONGLONG start = GetTickCount64();
    return int((GetTickCount64() - start) / 10);
}

bool inputWaiting() {
    initInput();
    if (endOfInput || bufferedWord()) return true;
    if (isPipe) {
        DWORD available = 0;
        if (!PeekNamedPipe(inputHandle, nullptr, 0, nullptr, &available, nullptr)) return true;
        if (available == 0) return false;
        fillBlocking();  // does not block: the bytes are there
        return endOfInput || bufferedWord();
    }
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(inputHandle, &events);
    return events > 1;
}
#else
void platformInit() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A GUI may send SIGINT to an engine that does not ask it not to; the
    // engine notices input by itself, so the signal must not kill it.
    signal(SIGINT, SIG_IGN);
}

int clockCs() {
    static timespec start = [] {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long cs = (now.tv_sec - start.tv_sec) * 100LL + (now.tv_nsec - start.tv_nsec) / 10000000LL;
    return int(cs);
}

bool inputWaiting() {
    for (;;) {
        if (endOfInput || bufferedWord()) return true;
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        if (!fillBlocking()) return true;  // readable but empty: input ended
    }
}
#endif

int readInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart++]);
}

int peekInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart]);
}
