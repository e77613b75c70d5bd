// The engine's options that every search follows, whichever protocol set
// them: search threads (UCI's Threads, xboard's "cores"), the number of lines
// (MultiPV) and the strength (UCI_LimitStrength and UCI_Elo, xboard's options
// of the same names, the console's "nivel"). The table's size is the table's
// own (table.h).
#ifndef TORVO_FRONTEND_OPTIONS_H
#define TORVO_FRONTEND_OPTIONS_H

#include "search/limits.h"

struct EngineOptions {
    int threads;
    int multiPv;
    bool limitStrength;
    int elo;
};

extern const EngineOptions& engineOptions;

// Start-up: one thread, one line, full strength (the rating at the top of the scale).
void resetEngineOptions();
// Each holds its value in range: threads 1..maxThreads(), lines 1..kMaxMultiPv,
// rating kMinElo..kMaxElo.
void setThreads(int threads);
void setMultiPv(int lines);
void setLimitStrength(bool on);
void setElo(int elo);
// The threads this machine offers a search.
int maxThreads();

// The options into a search's limits.
void applyEngineOptions(SearchLimits& limits);

#endif
