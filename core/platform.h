// Everything that differs between operating systems: the clock, standard
// input (blocking reads and the "is input waiting" test), signals, and the
// memory of large tables. One file per system implements it
// (platform_posix.cpp, platform_windows.cpp, platform_wasm.cpp; CMake picks
// one); the input buffer in front of the system's input is shared by all
// (platform_input.cpp).
#ifndef TORVO_CORE_PLATFORM_H
#define TORVO_CORE_PLATFORM_H

#include <cstddef>

// Unbuffered output, signal set-up; called first thing at start-up.
void platformInit();

#include <cstdint>

// Elapsed wall-clock time in milliseconds from a monotonic clock, counted from
// the first call.
std::int64_t clockMs();

// Lets about ms milliseconds pass without using the processor (where the
// system can; in a web page it returns at once).
void sleepMs(int ms);

// Next byte of standard input, blocking; -1 at end of input.
int readInputByte();
// The byte readInputByte would return next, without taking it; -1 at end.
int peekInputByte();

// True when a word (or the end of input) is waiting on standard input.
// Never blocks. Whitespace already received is skipped.
bool inputWaiting();
// True when a whole line (up to its line end), or the end of input, is
// waiting on standard input. Never blocks: a line whose end has not come yet
// is not waiting.
bool lineWaiting();
// True when standard input has ended and nothing of it is left unread. Never
// blocks.
bool inputEnded();

// The processors the program may run threads on (1 where it cannot start threads).
int hardwareThreads();
// The processors this process may run on: its affinity where the system tells
// it (taskset, a Slurm task's CPUs), else hardwareThreads(); at least 1.
int usableProcessors();
// Runs work(arg) on a new thread; false when no thread could be started. A
// started thread is waited for with joinThread.
struct PlatformThread {
    void* handle = nullptr;
};
bool startThread(PlatformThread& thread, void (*work)(void*), void* arg);
void joinThread(PlatformThread& thread);

// A lock with one condition to wait for: threads that park between searches
// wait on it, and whoever changes what they wait for wakes them all.
struct PlatformMonitor {
    void* handle = nullptr;
};
// False when the system could not make one (then no thread should wait on it).
bool createMonitor(PlatformMonitor& monitor);
void destroyMonitor(PlatformMonitor& monitor);
void lockMonitor(PlatformMonitor& monitor);
void unlockMonitor(PlatformMonitor& monitor);
// Called locked: unlocks, waits for a notification (or wakes spuriously) and
// locks again.
void waitMonitor(PlatformMonitor& monitor);
// Wakes every thread that waits.
void notifyMonitor(PlatformMonitor& monitor);

// The folder the running program was started from, without a trailing
// separator, into out[size]; false when it cannot be told.
bool programDirectory(char* out, std::size_t size);

// From now on input comes from these bytes instead of standard input (tests
// and fuzzing); after the last of them the input ends. Forgets anything read
// but not yet taken. With `more`, the end of the bytes is a pause instead:
// a read there finds the end of input, but the waiting test finds nothing
// waiting, and the next call gives the bytes that follow.
void setInputFromMemory(const char* data, std::size_t size, bool more = false);

// A zeroed block of `bytes` bytes for a large table, on large pages where the
// system offers them (fewer page faults and translation misses); nullptr when
// there is not enough memory. Released only by releaseTableMemory.
void* allocateTableMemory(std::size_t bytes);
void releaseTableMemory(void* block, std::size_t bytes);

#endif
