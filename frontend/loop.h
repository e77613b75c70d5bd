// The engine's run: start-up (tables, book, the protocol chosen from the
// arguments, start position) and the main loop, which runs the protocol in
// use round by round (frontend/protocol/protocol.h) until the run ends.
#ifndef TORVO_FRONTEND_LOOP_H
#define TORVO_FRONTEND_LOOP_H

// Runs the engine with the program's arguments until "adios", "quit" or the
// end of input; returns the exit status (1 when the start position cannot be
// set up). Every call starts from the start-up state, so a test can run it
// again with new input.
int runEngine(int argc, char** argv);

// Start-up alone: kEngineRunning when the engine is ready for its input,
// otherwise the exit status (--help, --version, no start position). The web
// page's engine without shared memory starts this way and then hands each
// batch of UCI lines to the UCI handler.
constexpr int kEngineRunning = -1;
// The exit status after an argument the program does not know.
constexpr int kUsageError = 2;
int startEngine(int argc, char** argv);

#endif
