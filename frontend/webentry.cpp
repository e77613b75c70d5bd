// The entry points of the web page's engine when the page has no shared
// memory (a host without cross-origin isolation): the worker cannot then block
// waiting for input, so instead of running the main loop it starts the engine
// once and hands it each batch of UCI lines, which run to their end. A search
// there hears nothing until it ends: the page bounds every search by its clock.
// Built only for WebAssembly.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstring>

#include "core/platform.h"
#include "frontend/loop.h"
#include "frontend/protocol/protocol.h"
#include "frontend/protocol/uci.h"

extern "C" {

// Starts the engine in UCI mode; kEngineRunning (-1) when it is ready.
EMSCRIPTEN_KEEPALIVE int torvo_start() {
    char program[] = "torvo";
    char mode[] = "uci";
    char* argv[] = {program, mode, nullptr};
    return startEngine(2, argv);
}

// Runs the UCI lines of text (each ended by a line end) and returns when they
// are done: 1 while the engine runs, 0 once one of them was "quit".
EMSCRIPTEN_KEEPALIVE int torvo_lines(const char* text) {
    setInputFromMemory(text, std::strlen(text), true);
    while (runUciCommand()) {
    }
    return quitRequested() ? 0 : 1;
}
}
#endif
