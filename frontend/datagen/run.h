// "torvo datagen": self-play training data for the evaluation network (see
// datagenUsage), and the merge of its slices.
#ifndef TORVO_FRONTEND_DATAGEN_RUN_H
#define TORVO_FRONTEND_DATAGEN_RUN_H

// The words after "datagen"; returns the program's exit status.
int runDatagen(int argc, char** argv);

#endif
