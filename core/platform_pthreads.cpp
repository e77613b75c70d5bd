// The threads and monitors on POSIX threads: the Linux build's, and the
// WebAssembly build's with threads (emscripten's POSIX threads on Web
// Workers). The WebAssembly builds without threads have their own in
// platform_wasm.cpp.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <pthread.h>

#include "core/platform.h"

namespace {
// pthread_create passes a single pointer, so both values travel in a heap block that outlives
// startThread's own frame.
struct ThreadStart {
    void (*work)(void*);
    void* arg;
};

void* runThread(void* start) {
    // Copied and freed before work runs, so the block is not held for the thread's whole life.
    const ThreadStart s = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    s.work(s.arg);
    return nullptr;
}
}  // namespace

bool startThread(PlatformThread& thread, void (*work)(void*), void* arg) {
    auto* start = new ThreadStart{work, arg};
    auto* id = new pthread_t;
    // On failure runThread never runs, so both blocks are freed here; on success the new thread
    // frees start and joinThread frees id.
    if (pthread_create(id, nullptr, runThread, start) != 0) {
        delete start;
        delete id;
        return false;
    }
    thread.handle = id;
    return true;
}

void joinThread(PlatformThread& thread) {
    // Null when no thread was started or it was already joined, so a repeated call does nothing.
    if (!thread.handle) return;
    auto* id = static_cast<pthread_t*>(thread.handle);
    pthread_join(*id, nullptr);
    delete id;
    thread.handle = nullptr;
}

namespace {
struct Monitor {
    pthread_mutex_t mutex;
    pthread_cond_t condition;
};
// Needs a handle set by a successful createMonitor; it is not tested here.
Monitor& monitorOf(PlatformMonitor& m) { return *static_cast<Monitor*>(m.handle); }
}  // namespace

bool createMonitor(PlatformMonitor& monitor) {
    auto* m = new Monitor;
    if (pthread_mutex_init(&m->mutex, nullptr) != 0) {
        delete m;
        return false;
    }
    if (pthread_cond_init(&m->condition, nullptr) != 0) {
        pthread_mutex_destroy(&m->mutex);
        delete m;
        return false;
    }
    monitor.handle = m;
    return true;
}

// No thread may still hold the lock or wait when this is called.
void destroyMonitor(PlatformMonitor& monitor) {
    if (!monitor.handle) return;
    Monitor& m = monitorOf(monitor);
    pthread_cond_destroy(&m.condition);
    pthread_mutex_destroy(&m.mutex);
    delete &m;
    monitor.handle = nullptr;
}

void lockMonitor(PlatformMonitor& monitor) { pthread_mutex_lock(&monitorOf(monitor).mutex); }

void unlockMonitor(PlatformMonitor& monitor) { pthread_mutex_unlock(&monitorOf(monitor).mutex); }

void waitMonitor(PlatformMonitor& monitor) {
    Monitor& m = monitorOf(monitor);
    pthread_cond_wait(&m.condition, &m.mutex);
}

// Change the awaited state under the lock; otherwise a thread between its test and its wait can
// miss this wake-up.
void notifyMonitor(PlatformMonitor& monitor) { pthread_cond_broadcast(&monitorOf(monitor).condition); }
#endif
