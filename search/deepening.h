// Iterative deepening's parts, shared by the files of the search's frame:
// the root search of one depth in its window (rootsearch.cpp), the lines after
// the best one (lines.cpp), the helpers' own deepening (helpers.cpp), and the
// main search's deepening that joins them (think.cpp).
#ifndef TORVO_SEARCH_DEEPENING_H
#define TORVO_SEARCH_DEEPENING_H

#include <cstdint>
#include <memory>
#include <vector>

#include "search/search.h"
#include "search/state.h"

using Workers = std::vector<std::unique_ptr<SearchWorker>>;

// The nodes of the main worker and of the helpers searching beside it.
std::uint64_t nodesOfAll(const Workers& workers, int threads);

// A report of the main worker's root line at depth with score.
IterationReport reportOf(const Workers& workers, int depth, int score);

// The worker ready for a search of root within limits (index 0: the main one).
void startWorker(SearchWorker& wk, const Board& root, const SearchLimits& limits, int index, std::int64_t startMs,
                 const std::atomic<bool>* stop);

// The aspiration window of the next depth around score, by the worker's search.
AspirationWindow nextWindow(const SearchWorker& wk, int score, int depth);

// The root search of one depth inside the window, widened and searched
// again until the score lies inside it or the search stops. result is the
// score of the last root search that was not stopped. With a reporter (the
// main worker), fail highs and lows are told from kBoundReportDepth on.
int searchDepth(SearchWorker& wk, int depth, AspirationWindow& window, int& result, SearchReporter* reporter,
                const Workers* workers);

// The root's principal variation kept as a line, with its score.
void keepLine(Line& line, const SearchState& s, int score);

// The line becomes the root's principal variation.
void followLine(SearchState& s, const Line& line);

// After the best line of a depth, the next best root moves, each searched
// among the moves the lines before it left, inside an aspiration window
// around the score of the same line at the last depth and following its line
// (widened until the score is exact; the full window without one); wk.lines[0]
// holds the best line on entry, lines[1..] the last depth's lines (previous of
// them). Returns the number of lines complete, best first.
int searchMoreLines(SearchWorker& wk, int depth, int wanted, int previous);

#endif
