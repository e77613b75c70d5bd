// The helper threads' shared state, for the files of the search's frame.
#ifndef TORVO_SEARCH_HELPERS_H
#define TORVO_SEARCH_HELPERS_H

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/platform.h"
#include "search/search.h"

// The helper threads, parked between searches: a search raises the
// generation and wakes them; each helper that takes part lowers `busy` when it
// is done.
struct Search::Helpers {
    PlatformMonitor monitor;
    bool ready = false;                   // the monitor exists: threads can be started
    std::vector<PlatformThread> threads;  // threads[i] serves worker i + 1
    std::uint64_t generation = 0;
    int active = 0;  // the helpers of the current search (workers 1..active)
    int busy = 0;    // ... that have not finished it
    bool quit = false;
    std::atomic<bool> stop{false};
};

#endif
