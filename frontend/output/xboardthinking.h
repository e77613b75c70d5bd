// xboard's thinking lines while "post" is on: depth, score, time in
// centiseconds, nodes, the move a ponder search thinks after (in brackets)
// and the line, a mate marked; a fail high as its move with "!" ("!!" when it
// is not the first of its depth). Nothing after the search.
#ifndef TORVO_FRONTEND_OUTPUT_XBOARDTHINKING_H
#define TORVO_FRONTEND_OUTPUT_XBOARDTHINKING_H

#include "frontend/output/thinking.h"

class XboardThinking : public FailHighLines {
  public:
    void failHigh(const IterationReport& r) override;
    // "post" and "nopost"; lines are sent until "nopost".
    void setPosting(bool on) { posting_ = on; }

  protected:
    void line(const IterationReport& r) override;

  private:
    bool posting_ = true;
};

#endif
