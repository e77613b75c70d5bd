/*
 * Keeps the protocol in use and the quit flag, and routes the engine's input polling and search
 * reports to that protocol. The hook and the reporter look it up on each call, so one installation
 * also serves a protocol entered later.
 */
#include "frontend/protocol/protocol.h"

#include "frontend/engine/enginesearch.h"

namespace {
Protocol* inUse = nullptr;
bool quitting = false;

// The reporter of the protocol in use, asked anew at every report.
class ProtocolReporter : public SearchReporter {
  public:
    void started(const SearchLimits& limits) override { activeProtocol().reporter().started(limits); }
    void iteration(const IterationReport& r) override { activeProtocol().reporter().iteration(r); }
    void failHigh(const IterationReport& r) override { activeProtocol().reporter().failHigh(r); }
    void failLow(const IterationReport& r) override { activeProtocol().reporter().failLow(r); }
    void currentMove(const CurrentMoveReport& r) override { activeProtocol().reporter().currentMove(r); }
    void finished(const SearchResult& r) override { activeProtocol().reporter().finished(r); }
};
}  // namespace

void useProtocol(Protocol& protocol) {
    // While enter() runs, activeProtocol() still gives the protocol used before.
    protocol.enter();
    inUse = &protocol;
    setProtocolWords(protocol);
}

Protocol& activeProtocol() { return inUse ? *inUse : consoleProtocol(); }

void listenAndReportThroughProtocol() {
    // Static, so the pointer handed to the engine stays valid after this function returns.
    static ProtocolReporter reporter;
    engineSearch().setInputHook([] { activeProtocol().listen(); });
    engineSearch().setReporter(&reporter);
}

void requestQuit() { quitting = true; }

bool quitRequested() { return quitting; }

void resetQuit() { quitting = false; }
