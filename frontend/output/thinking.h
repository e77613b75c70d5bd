// What the protocols' thinking reporters share (consolethinking.h,
// xboardthinking.h, ucithinking.h): the floating-point format of the output,
// the line of moves, the mate mark, the console's column texts, and the rule
// that the console and xboard follow for a kept fail high. The front end
// gives each search the reporter of the protocol in use; the search tells it
// what it finds.
#ifndef TORVO_FRONTEND_OUTPUT_THINKING_H
#define TORVO_FRONTEND_OUTPUT_THINKING_H

#include <cstdint>

#include "search/report.h"
#include "search/strategy.h"

// From now on floating-point numbers print with two fixed decimals (as the
// console's tables do once one of them has printed one).
void useFixedFloats();
// A number in the output's floating-point format: general until something
// has been printed with two fixed decimals, fixed from then on.
void printFloat(float value);

// Whether a score is a mate score.
bool isMate(int score);
// The moves of a line, each after a blank.
void printLine(const Move* pv, int length);

// Console column texts (exposed for tests): nodes in 9 characters, time in 8.
void formatNodes(std::uint64_t nodes, char* out);
void formatTime(int cs, char* out);

// The console's and xboard's reporters: a stopped depth's kept fail high is
// shown as their fail-high line when the search shows it (the strong one; the
// classic one keeps to its own lines); every other iteration as their
// iteration line.
class FailHighLines : public SearchReporter {
  public:
    void started(const SearchLimits& limits) override {
        showsKeptFailHigh_ = strategyFor(limits.method).showsKeptFailHigh;
    }
    void iteration(const IterationReport& r) override;

  protected:
    // An iteration's line, its score exact.
    virtual void line(const IterationReport& r) = 0;

  private:
    bool showsKeptFailHigh_ = false;
};

#endif
