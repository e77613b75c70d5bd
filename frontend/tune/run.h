// "torvo tune": fits the strong evaluation's weights to the results of games
// and writes them as eval/strong/weights.h (see tuneUsage in run.cpp).
#ifndef TORVO_FRONTEND_TUNE_RUN_H
#define TORVO_FRONTEND_TUNE_RUN_H

// The words after "tune"; returns the program's exit status.
int runTune(int argc, char** argv);

#endif
