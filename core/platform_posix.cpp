// The platform calls on Linux and other POSIX systems.
#include <poll.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "core/platform_system.h"

void platformInit() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // A GUI may send SIGINT to an engine that does not ask it not to; the
    // engine notices input by itself, so the signal must not kill it.
    std::signal(SIGINT, SIG_IGN);
}

std::int64_t clockMs() {
    static const timespec start = [] {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
}

void sleepMs(int ms) {
    const timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

int systemRead(char* dest, int room) {
    for (;;) {
        const ssize_t got = read(0, dest, std::size_t(room));
        if (got > 0) return int(got);
        if (got < 0 && errno == EINTR) continue;
        return kSystemInputEnded;
    }
}

int systemTryRead(char* dest, int room) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    // Readable: bytes, or the end of input (a read of 0 bytes).
    return systemRead(dest, room);
}

int hardwareThreads() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

int usableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return hardwareThreads();
}

bool programDirectory(char* out, std::size_t size) {
    if (size < 2) return false;
    const ssize_t n = readlink("/proc/self/exe", out, size - 1);
    if (n <= 0) return false;
    out[n] = 0;
    char* slash = std::strrchr(out, '/');
    if (!slash) return false;
    *slash = 0;
    return true;
}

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
