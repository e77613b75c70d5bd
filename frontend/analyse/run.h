// "torvo analyse": the annotation of game collections (see analyseUsage).
#ifndef TORVO_FRONTEND_ANALYSE_RUN_H
#define TORVO_FRONTEND_ANALYSE_RUN_H

// The words after "analyse"; returns the program's exit status.
int runAnalyse(int argc, char** argv);

#endif
