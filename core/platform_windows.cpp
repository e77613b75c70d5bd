// The platform calls on Windows.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "core/platform_system.h"

namespace {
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

// Moves queued bytes to dest: their number, 0 when none are queued, or
// kSystemInputEnded once the queue is empty and the input has ended.
int takeQueued(char* dest, int room) {
    EnterCriticalSection(&queueLock);
    const int n = queueLength < room ? queueLength : room;
    memcpy(dest, queue, n);
    memmove(queue, queue + n, queueLength - n);
    queueLength -= n;
    const bool ended = queueLength == 0 && queueEnded;
    LeaveCriticalSection(&queueLock);
    return n > 0 ? n : ended ? kSystemInputEnded : 0;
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
}  // namespace

void platformInit() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

// The performance counter: GetTickCount64 moves in steps of about 16 ms.
std::int64_t clockMs() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    static const LONGLONG start = [] {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        return t.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const LONGLONG ticks = now.QuadPart - start;
    return std::int64_t(ticks / frequency * 1000 + ticks % frequency * 1000 / frequency);
}

void sleepMs(int ms) { Sleep(DWORD(ms)); }

int systemRead(char* dest, int room) {
    initInput();
    if (readerThread) {
        for (;;) {
            const int got = takeQueued(dest, room);
            if (got != 0) return got;
            WaitForSingleObject(queueEvent, INFINITE);
        }
    }
    DWORD got = 0;
    if (!ReadFile(inputHandle, dest, DWORD(room), &got, nullptr) || got == 0) return kSystemInputEnded;
    return int(got);
}

int systemTryRead(char* dest, int room) {
    initInput();
    if (readerThread) return takeQueued(dest, room);
    if (isPipe) {
        // A pipe that cannot be asked has been closed by its writer.
        DWORD available = 0;
        if (!PeekNamedPipe(inputHandle, nullptr, 0, nullptr, &available, nullptr)) return kSystemInputEnded;
        if (available == 0) return 0;
        return systemRead(dest, available < DWORD(room) ? int(available) : room);
    }
    // A console: a key pressed is one event, a typed line more than one. The
    // line is read only by the blocking read, which then does not block.
    DWORD events = 0;
    GetNumberOfConsoleInputEvents(inputHandle, &events);
    return events > 1 ? kSystemInputSignalled : 0;
}

int hardwareThreads() {
    const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return n > 0 ? int(n) : 1;
}

int usableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int n = 0;
        for (; process != 0; process &= process - 1) ++n;
        return n;
    }
    return hardwareThreads();
}

namespace {
struct ThreadStart {
    void (*work)(void*);
    void* arg;
};

DWORD WINAPI runThread(LPVOID start) {
    const ThreadStart s = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    s.work(s.arg);
    return 0;
}
}  // namespace

bool startThread(PlatformThread& thread, void (*work)(void*), void* arg) {
    auto* start = new ThreadStart{work, arg};
    HANDLE h = CreateThread(nullptr, 0, runThread, start, 0, nullptr);
    if (!h) {
        delete start;
        return false;
    }
    thread.handle = h;
    return true;
}

void joinThread(PlatformThread& thread) {
    if (!thread.handle) return;
    WaitForSingleObject(static_cast<HANDLE>(thread.handle), INFINITE);
    CloseHandle(static_cast<HANDLE>(thread.handle));
    thread.handle = nullptr;
}

namespace {
struct Monitor {
    SRWLOCK lock;
    CONDITION_VARIABLE condition;
};
Monitor& monitorOf(PlatformMonitor& m) { return *static_cast<Monitor*>(m.handle); }
}  // namespace

bool createMonitor(PlatformMonitor& monitor) {
    auto* m = new Monitor;
    InitializeSRWLock(&m->lock);
    InitializeConditionVariable(&m->condition);
    monitor.handle = m;
    return true;
}

void destroyMonitor(PlatformMonitor& monitor) {
    delete static_cast<Monitor*>(monitor.handle);
    monitor.handle = nullptr;
}

void lockMonitor(PlatformMonitor& monitor) { AcquireSRWLockExclusive(&monitorOf(monitor).lock); }

void unlockMonitor(PlatformMonitor& monitor) { ReleaseSRWLockExclusive(&monitorOf(monitor).lock); }

void waitMonitor(PlatformMonitor& monitor) {
    Monitor& m = monitorOf(monitor);
    SleepConditionVariableSRW(&m.condition, &m.lock, INFINITE, 0);
}

void notifyMonitor(PlatformMonitor& monitor) { WakeAllConditionVariable(&monitorOf(monitor).condition); }

bool programDirectory(char* out, std::size_t size) {
    if (size < 2) return false;
    const DWORD n = GetModuleFileNameA(nullptr, out, DWORD(size));
    if (n == 0 || n >= size) return false;
    char* slash = std::strrchr(out, '/');
    char* backslash = std::strrchr(out, '\\');
    if (!slash || (backslash && backslash > slash)) slash = backslash;
    if (!slash) return false;
    *slash = 0;
    return true;
}

void* allocateTableMemory(std::size_t bytes) {
    // Committed pages of VirtualAlloc start zeroed.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseTableMemory(void* block, std::size_t) {
    if (block) VirtualFree(block, 0, MEM_RELEASE);
}
