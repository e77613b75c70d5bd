// The engine's own search and its transposition table: the one that plays,
// ponders and analyses for the console and the protocols.
#ifndef TORVO_FRONTEND_ENGINE_ENGINESEARCH_H
#define TORVO_FRONTEND_ENGINE_ENGINESEARCH_H

#include "search/search.h"
#include "search/tt.h"

TranspositionTable& engineTable();
Search& engineSearch();

#endif
