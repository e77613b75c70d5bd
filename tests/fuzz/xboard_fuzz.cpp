// Fuzz target: an xboard command stream, from start-up to the end of input.
#include "tests/fuzz/engine_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzEngineRun(data, size, true);
}
