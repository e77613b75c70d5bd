// Program entry: "torvo analyse ..." annotates game collections, "torvo
// datagen ..." writes self-play training data, "torvo tune ..." fits the
// strong evaluation's weights, "torvo evaluate ..." prints the evaluation
// network's scores; anything else is the engine.
#include <cstring>

#include "frontend/annotator/run.h"
#include "frontend/datagen/run.h"
#include "frontend/evaluate/run.h"
#include "frontend/loop.h"
#include "frontend/tune/run.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "analyse") == 0 || std::strcmp(argv[1], "analyze") == 0))
        return runAnnotator(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "datagen") == 0) return runDatagen(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "tune") == 0) return runTune(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "evaluate") == 0) return runEvaluate(argc - 2, argv + 2);
    return runEngine(argc, argv);
}
