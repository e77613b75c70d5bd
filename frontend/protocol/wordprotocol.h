// What the console and xboard share: input read word by word, each word a row
// of the protocol's command table or a move, and the main loop's round that
// gives the engine its turns (and xboard's analysis) before the next word;
// the lines that arrive during a search wait in the protocol's own queue.
// Both tell a short table's trouble in the console's comment lines.
#ifndef TORVO_FRONTEND_PROTOCOL_WORDPROTOCOL_H
#define TORVO_FRONTEND_PROTOCOL_WORDPROTOCOL_H

#include "core/position.h"
#include "frontend/protocol/commands.h"
#include "frontend/protocol/protocol.h"
#include "frontend/protocol/waitinglines.h"

class WordProtocol : public Protocol {
  public:
    WordProtocol(const CommandTable& table, const char* droppedLine) : table_(table), waiting_(droppedLine) {}

    void enter() override;
    bool runTurn() override;

    void noTableMemory() const override;
    void smallerTable(std::uint32_t buckets, std::uint64_t bytes) const override;

  protected:
    const CommandTable& table() const { return table_; }
    WaitingLines& waiting() { return waiting_; }
    // Before every word read, once the engine's turns are done: xboard ponders.
    virtual void beforeWord() {}
    // The prompt before a word (the console's).
    virtual void prompt() {}

  private:
    void runAnalysisOnce();
    bool analysisStale() const;

    const CommandTable& table_;
    WaitingLines waiting_;
    // The analysis of the current position has run to its end; it is run again
    // when the position changes or the search was interrupted.
    bool analysisCurrent_ = false;
    int analysesSeen_ = 0;  // the "analyze" commands the analysis has answered
    HashKey analysedKey_ = 0;
    int analysedMoves_ = -1;
};

#endif
