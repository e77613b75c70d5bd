#include "core/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {
// Our own input buffer, so that the waiting-input test also sees bytes that
// were already taken from the operating system.
char buffer[4096];
int bufferStart = 0, bufferEnd = 0;
bool endOfInput = false;

// Input given in memory (tests, fuzzing) instead of standard input.
const char* memoryInput = nullptr;
std::size_t memoryLeft = 0;

// Moves the next bytes of memory input into the buffer; the input ends after them.
bool fillFromMemory() {
    const std::size_t room = sizeof buffer - std::size_t(bufferEnd);
    const std::size_t n = memoryLeft < room ? memoryLeft : room;
    std::memcpy(buffer + bufferEnd, memoryInput, n);
    memoryInput += n;
    memoryLeft -= n;
    bufferEnd += int(n);
    if (n == 0) endOfInput = true;
    return n > 0;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void compact() {
    if (bufferStart == bufferEnd) bufferStart = bufferEnd = 0;
}

// Reads more of the system's input into the buffer, which has room: at least
// one byte, or else the end of input (endOfInput set, false returned). Each
// platform below has its own.
bool readFromSystem();

// Reads whatever the input gives (at least one byte unless the input ended):
// the bytes given in memory when there are such, otherwise the system's.
bool fillBlocking() {
    compact();
    if (endOfInput || bufferEnd == int(sizeof buffer)) return bufferStart < bufferEnd;
    if (memoryInput) return fillFromMemory();
    return readFromSystem();
}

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

// Some pipes cannot be asked how many bytes they hold (Wine answers "not
// supported" for a pipe from a host process). For those a reader thread
// moves input into a shared queue, and the waiting test looks at the queue.
bool readerThread = false;
CRITICAL_SECTION queueLock;
HANDLE queueEvent = nullptr;
char queue[1 << 16];
int queueLength = 0;
bool queueEnded = false;

DWORD WINAPI readInputThread(LPVOID) {
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        bool ok = ReadFile(inputHandle, chunk, sizeof chunk, &got, nullptr) && got > 0;
        for (DWORD done = 0; ok && done < got;) {
            EnterCriticalSection(&queueLock);
            DWORD room = DWORD(sizeof queue - queueLength), n = got - done < room ? got - done : room;
            memcpy(queue + queueLength, chunk + done, n);
            queueLength += int(n);
            LeaveCriticalSection(&queueLock);
            done += n;
            SetEvent(queueEvent);
            if (done < got) Sleep(1);
        }
        if (!ok) {
            EnterCriticalSection(&queueLock);
            queueEnded = true;
            LeaveCriticalSection(&queueLock);
            SetEvent(queueEvent);
            return 0;
        }
    }
}

// Moves queued bytes into the buffer; false when there were none.
bool takeQueued() {
    EnterCriticalSection(&queueLock);
    int room = int(sizeof buffer) - bufferEnd;
    int n = queueLength < room ? queueLength : room;
    memcpy(buffer + bufferEnd, queue, n);
    memmove(queue, queue + n, queueLength - n);
    queueLength -= n;
    bufferEnd += n;
    if (queueLength == 0 && queueEnded) endOfInput = true;
    LeaveCriticalSection(&queueLock);
    return n > 0;
}

void initInput() {
    if (initialised) return;
    initialised = true;
    inputHandle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(inputHandle, &mode)) {
        isPipe = true;
        DWORD available = 0;
        if (!PeekNamedPipe(inputHandle, nullptr, 0, nullptr, &available, nullptr) &&
            GetLastError() != ERROR_BROKEN_PIPE) {
            readerThread = true;
            InitializeCriticalSection(&queueLock);
            queueEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            CreateThread(nullptr, 0, readInputThread, nullptr, 0, nullptr);
        }
    } else {
        isPipe = false;
        // Window and mouse events must not count as typed input.
        SetConsoleMode(inputHandle, mode & ~(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(inputHandle);
    }
}

bool readFromSystem() {
    initInput();
    if (readerThread) {
        while (!takeQueued()) {
            if (endOfInput) return false;
            WaitForSingleObject(queueEvent, INFINITE);
        }
        return true;
    }
    DWORD got = 0;
    if (!ReadFile(inputHandle, buffer + bufferEnd, DWORD(sizeof buffer - bufferEnd), &got, nullptr) || got == 0) {
        endOfInput = true;
        return false;
    }
    bufferEnd += int(got);
    return true;
}
#elif defined(__EMSCRIPTEN__)
// In the browser the engine runs in a Web Worker and its standard input is a
// ring of bytes in a SharedArrayBuffer that the page writes command lines
// into. The worker's takeInput copies up to room bytes from the ring to dest
// and returns their number; with wait set it sleeps (Atomics.wait) until a
// byte arrives. It returns 0 when nothing is there and -1 when the input
// ended (web/src/engine-worker.js gives takeInput, web/src/ring.js the ring).
EM_JS(int, takeWebInput, (char* dest, int room, int wait),
      { return Module["takeInput"](dest, room, wait); });

// Moves waiting bytes into the buffer, which has room, or notes the end of
// input; with wait set it sleeps until there is one or the other. False when
// nothing was added.
bool takeFromPage(bool wait) {
    const int got = takeWebInput(buffer + bufferEnd, int(sizeof buffer) - bufferEnd, wait ? 1 : 0);
    if (got < 0) endOfInput = true;
    if (got <= 0) return false;
    bufferEnd += got;
    return true;
}

bool readFromSystem() { return takeFromPage(true); }
#else
bool readFromSystem() {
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

// Whether the system holds input, looked at without blocking; bytes it has
// already given are moved into the buffer. Each platform has its own.
#ifdef _WIN32
bool systemInputWaiting() {
    initInput();
    if (readerThread) {
        compact();
        takeQueued();
        return endOfInput || bufferedWord();
    }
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
#elif defined(__EMSCRIPTEN__)
bool systemInputWaiting() {
    while (takeFromPage(false))
        if (bufferedWord()) return true;
    return endOfInput;
}
#else
bool systemInputWaiting() {
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
        if (!fillBlocking()) return true;  // readable but empty: input ended
        if (bufferedWord()) return true;
    }
}
#endif
}  // namespace

void platformInit() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // A GUI may send SIGINT to an engine that does not ask it not to; the
    // engine notices input by itself, so the signal must not kill it.
    signal(SIGINT, SIG_IGN);
#endif
}

bool inputWaiting() {
    if (endOfInput || bufferedWord()) return true;
    if (memoryInput) {
        // Input given in memory has all arrived: a word, or the end.
        while (!endOfInput && !bufferedWord()) fillFromMemory();
        return true;
    }
    return systemInputWaiting();
}

#ifdef _WIN32
int clockCs() {
    static const ULONGLONG start = GetTickCount64();
    return int((GetTickCount64() - start) / 10);
}
#elif defined(__EMSCRIPTEN__)
// The browser's monotonic clock (performance.now in the worker).
int clockCs() {
    static const double start = emscripten_get_now();
    return int((emscripten_get_now() - start) / 10.0);
}
#else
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
#endif

int readInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart++]);
}

int peekInputByte() {
    if (bufferStart == bufferEnd && !fillBlocking()) return -1;
    return static_cast<unsigned char>(buffer[bufferStart]);
}

void setInputFromMemory(const char* data, std::size_t size) {
    memoryInput = data ? data : "";
    memoryLeft = data ? size : 0;
    bufferStart = bufferEnd = 0;
    endOfInput = false;
}

bool programDirectory(char* out, std::size_t size) {
    if (size < 2) return false;
#ifdef _WIN32
    const DWORD n = GetModuleFileNameA(nullptr, out, DWORD(size));
    if (n == 0 || n >= size) return false;
#elif defined(__EMSCRIPTEN__)
    // A program in a web page has no folder of its own: its book comes from
    // the working folder, where the page's worker puts it.
    (void)out;
    return false;
#else
    const ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) return false;
    out[n] = 0;
#endif
    char* slash = std::strrchr(out, '/');
#ifdef _WIN32
    char* backslash = std::strrchr(out, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
#endif
    if (!slash) return false;
    *slash = 0;
    return true;
}

#ifdef _WIN32
void* allocateTableMemory(std::size_t bytes) {
    // Committed pages of VirtualAlloc start zeroed.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseTableMemory(void* block, std::size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}
#elif defined(__EMSCRIPTEN__)
// A web page's memory has no pages to ask for: the heap, zeroed.
void* allocateTableMemory(std::size_t bytes) { return std::calloc(bytes, 1); }

void releaseTableMemory(void* block, std::size_t) { std::free(block); }
#else
void* allocateTableMemory(std::size_t bytes) {
    // Anonymous pages start zeroed; asking for huge pages is only a hint.
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseTableMemory(void* block, std::size_t bytes) {
    if (block) munmap(block, bytes);
}
#endif
