// The reply a search expects after the move it plays: the move a GUI ponders on.
#ifndef TORVO_SEARCH_REPLY_H
#define TORVO_SEARCH_REPLY_H

#include "core/position.h"

struct SearchWorker;
struct SearchResult;
struct Line;

// The second move of the result's line; when a stop cut that line short, the
// second move of the last line searched to its end for the same move; then the
// table's move for the position after it. When none of them is there (a stop
// during the re-search of a move that had just failed high: that move's reply
// failed low and the table holds no move for it), the reply that looks best at
// a glance: what it wins by its exchange plus the evaluation after it, the
// material of before. 0 only when there is no best move or no reply.
Move expectedReplyOf(SearchWorker& wk, const SearchResult& r, const Line& lastComplete);

#endif
