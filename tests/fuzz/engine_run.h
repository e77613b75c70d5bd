// The command-stream fuzz targets: one whole engine run on the input bytes,
// with every search held to a few plies and nodes and a small transposition
// table, so that a run takes milliseconds.
#ifndef TORVO_TESTS_FUZZ_ENGINE_RUN_H
#define TORVO_TESTS_FUZZ_ENGINE_RUN_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/platform.h"
#include "frontend/engine/runbounds.h"
#include "frontend/loop.h"

// "bench" searches forty positions and "perft" counts five plies from any
// position it is given; both are left out, so that a run stays short.
inline bool slowCommandIn(const std::uint8_t* data, std::size_t size) {
    for (const char* word : {"bench", "perft"}) {
        const std::size_t n = std::strlen(word);
        for (std::size_t i = 0; i + n <= size; ++i)
            if (std::memcmp(data + i, word, n) == 0) return true;
    }
    return false;
}

inline int fuzzEngineRun(const std::uint8_t* data, std::size_t size, bool xboard) {
    if (slowCommandIn(data, size)) return -1;
    runBounds = RunBounds{1024, 3, 1000};
    setInputFromMemory(reinterpret_cast<const char*>(data), size);
    char program[] = "torvo";
    char argument[] = "xboard";
    char* argv[] = {program, argument, nullptr};
    runEngine(xboard ? 2 : 1, argv);
    return 0;
}

#endif
