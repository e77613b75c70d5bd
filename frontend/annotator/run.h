// "torvo analyse": the annotation of game collections (see annotatorUsage).
#ifndef TORVO_FRONTEND_ANNOTATOR_RUN_H
#define TORVO_FRONTEND_ANNOTATOR_RUN_H

// The words after "analyse"; returns the program's exit status.
int runAnnotator(int argc, char** argv);

#endif
