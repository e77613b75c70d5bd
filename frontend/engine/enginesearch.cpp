#include "frontend/engine/enginesearch.h"

TranspositionTable& engineTable() {
    static TranspositionTable table;
    return table;
}

Search& engineSearch() {
    static Search search(engineTable());
    return search;
}
