// The strong search, beside the classic one: what iterative deepening
// (search/think.cpp) calls when the limits choose it. It shares the move
// generator, the evaluation, the table, the workers, the threads and the
// reports with the classic search, and keeps its own ordering and pruning
// state per worker (state.h).
#ifndef TORVO_SEARCH_STRONG_STRONG_H
#define TORVO_SEARCH_STRONG_STRONG_H

#include <cstdint>

#include "search/search.h"

struct SearchWorker;

// Readies the worker's strong state for a new search (made when missing,
// cleared otherwise, so that every search is reproducible).
void beginStrongSearch(SearchWorker& wk);

// One root search of the given depth inside [alpha, beta] (fail-soft: the
// score may lie outside the window). The root's line goes to the worker's
// principal-variation table as with the classic search.
int strongRoot(SearchWorker& wk, int alpha, int beta, int depth);

// The aspiration window around the last depth's score (the full window for
// the first depths), and its widening: the failing side moves out by the
// window's width and the other side comes to the middle, so the width grows
// by half each time; past kStrongWindowOpen a side opens fully.
AspirationWindow strongWindowAround(int score, int depth);
void strongWidenAfterFailLow(AspirationWindow& w);
void strongWidenAfterFailHigh(AspirationWindow& w);

// After a complete iteration of the main worker: whether the search stops
// now rather than start the next depth. The time budget is the hard limit;
// this soft limit is the time the limits aim at (optimumMs), shortened while
// the best move stays the same and takes most of the iteration's nodes, and
// stretched when it changes. Only a search under a clock is ended early (a
// fixed time per move is used in full).
bool strongSoftLimitReached(SearchWorker& wk, std::int64_t nowMs);

#endif
