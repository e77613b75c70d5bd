// The platform calls in a web browser (WebAssembly in a Web Worker).
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/platform.h"
#include "core/platform_system.h"

namespace {
// The engine's standard input is a ring of bytes in a SharedArrayBuffer that
// the page writes command lines into. The worker's takeInput copies up to
// room bytes from the ring to dest and returns their number; with wait set it
// sleeps (Atomics.wait) until a byte arrives. It returns 0 when nothing is
// there and -1 when the input ended (web/src/engine-worker.js gives
// takeInput, web/src/ring.js the ring).
EM_JS(int, takeWebInput, (char* dest, int room, int wait), { return Module["takeInput"](dest, room, wait); });
}  // namespace

void platformInit() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

// The browser's monotonic clock (performance.now in the worker).
std::int64_t clockMs() {
    static const double start = emscripten_get_now();
    return std::int64_t(emscripten_get_now() - start);
}

int systemRead(char* dest, int room) {
    for (;;) {
        const int got = takeWebInput(dest, room, 1);
        if (got != 0) return got < 0 ? kSystemInputEnded : got;
    }
}

int systemTryRead(char* dest, int room) {
    const int got = takeWebInput(dest, room, 0);
    return got < 0 ? kSystemInputEnded : got;
}

// The worker has nothing else to do; a wait polls the clock instead.
void sleepMs(int) {}

#ifdef __EMSCRIPTEN_PTHREADS__
// The build with threads (TORVO_WASM_THREADS): POSIX threads on Web Workers
// that the worker made before the engine started, threadPool of them
// (web/src/engine-worker.js); the engine's own thread makes one more. The
// threads and monitors themselves are platform_pthreads.cpp's.
namespace {
EM_JS(int, webThreadPool, (), { return Module["threadPool"] | 0; });
}  // namespace

int hardwareThreads() {
    static const int threads = 1 + std::max(webThreadPool(), 0);
    return threads;
}

int usableProcessors() { return hardwareThreads(); }
#else
// The builds without threads run the engine on its worker's one thread.
int hardwareThreads() { return 1; }

int usableProcessors() { return 1; }

bool startThread(PlatformThread&, void (*)(void*), void*) { return false; }

void joinThread(PlatformThread&) {}

// Without threads nothing ever waits.
bool createMonitor(PlatformMonitor&) { return false; }
void destroyMonitor(PlatformMonitor&) {}
void lockMonitor(PlatformMonitor&) {}
void unlockMonitor(PlatformMonitor&) {}
void waitMonitor(PlatformMonitor&) {}
void notifyMonitor(PlatformMonitor&) {}
#endif

// A program in a web page has no folder of its own: its book comes from the
// working folder, where the page's worker puts it.
bool programDirectory(char*, std::size_t) { return false; }

// A web page's memory has no pages to ask for: the heap, zeroed.
void* allocateTableMemory(std::size_t bytes) { return std::calloc(bytes, 1); }

void releaseTableMemory(void* block, std::size_t) { std::free(block); }
