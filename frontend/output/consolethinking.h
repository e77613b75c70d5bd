// The console's thinking: a table of one row per iteration (depth, score,
// nodes, time, branching factor, line) under its heading, the fail highs in
// it, and the statistics block after the search.
#ifndef TORVO_FRONTEND_OUTPUT_CONSOLETHINKING_H
#define TORVO_FRONTEND_OUTPUT_CONSOLETHINKING_H

#include "frontend/output/thinking.h"

class ConsoleThinking : public FailHighLines {
  public:
    void started(const SearchLimits& limits) override;
    void failHigh(const IterationReport& r) override;
    void finished(const SearchResult& r) override;

  protected:
    void line(const IterationReport& r) override;
};

#endif
