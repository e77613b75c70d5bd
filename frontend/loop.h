// The engine's run: start-up (tables, book, mode, start position) and the
// main loop that alternates the engine's turn, pondering and analysis with one
// word of input at a time for the console or the xboard handler.
#ifndef TORVO_FRONTEND_LOOP_H
#define TORVO_FRONTEND_LOOP_H

// Runs the engine with the program's arguments until "adios", "quit" or the
// end of input; returns the exit status (1 when the start position cannot be
// set up). Every call starts from the start-up state, so a test can run it
// again with new input.
int runEngine(int argc, char** argv);

#endif
