// "torvo evaluate": the evaluation network's score of positions, one integer
// a line, for tests and for comparing the trainer's quantised evaluation with
// the engine's (see evaluateUsage in run.cpp).
#ifndef TORVO_FRONTEND_EVALUATE_RUN_H
#define TORVO_FRONTEND_EVALUATE_RUN_H

// The words after "evaluate"; returns the program's exit status.
int runEvaluate(int argc, char** argv);

#endif
