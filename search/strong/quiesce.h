// The strong search's quiescence: standing pat on the evaluation, then the
// table, then the captures and promotions that do not lose material by
// exchange; in check, the table and every evasion (and a mate is found).
#ifndef TORVO_SEARCH_STRONG_QUIESCE_H
#define TORVO_SEARCH_STRONG_QUIESCE_H

struct SearchWorker;

int strongQuiesce(SearchWorker& wk, int alpha, int beta);

#endif
