// UCI's "info" lines: one per iteration, fail high and fail low (its score's
// bound marked), the root move being searched, and the totals line at the
// end of the search.
#ifndef TORVO_FRONTEND_OUTPUT_UCITHINKING_H
#define TORVO_FRONTEND_OUTPUT_UCITHINKING_H

#include "frontend/output/thinking.h"

class UciThinking : public SearchReporter {
  public:
    // showWdl: the UCI_ShowWDL option, read at every line (a score is then
    // followed by the chances from the material of the report's root).
    explicit UciThinking(const bool& showWdl) : showWdl_(showWdl) {}

    void iteration(const IterationReport& r) override;
    void failHigh(const IterationReport& r) override;
    void failLow(const IterationReport& r) override { iteration(r); }
    void currentMove(const CurrentMoveReport& r) override;
    void finished(const SearchResult& r) override;

  private:
    void printInfo(const IterationReport& r) const;

    const bool& showWdl_;
};

#endif
