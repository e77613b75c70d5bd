// What the engine's and the game's parts tell in the words of the protocol in
// use, outside the protocols' own files: the table's size when memory is
// short, the engine's move, its resignation, a set-up's echo, the book's
// listing. Each protocol (frontend/protocol/protocol.h) says them its way;
// the front end makes the protocol in use the one that answers.
#ifndef TORVO_FRONTEND_OUTPUT_PROTOCOLWORDS_H
#define TORVO_FRONTEND_OUTPUT_PROTOCOLWORDS_H

#include <cstdint>

#include "core/types.h"
#include "frontend/output/booklist.h"

class ProtocolWords {
  public:
    virtual ~ProtocolWords() = default;
    // No transposition table could be had at all (the run then ends).
    virtual void noTableMemory() const = 0;
    // Only a table of `buckets` buckets (of `bytes` bytes in all) could be had.
    virtual void smallerTable(std::uint32_t buckets, std::uint64_t bytes) const = 0;
    // The engine does not move: the game record has no room for its move.
    virtual void recordFullNoMove() const = 0;
    // The engine resigns; the result line follows.
    virtual void resigns() const = 0;
    // The engine's move, and whether it mates.
    virtual void engineMove(Move m, bool mates) const = 0;
    // A position set up from its FEN text, before the set-up.
    virtual void settingUp(const char* fen) const = 0;
    // How a book probe for the engine's move lists the book moves.
    virtual BookListing bookListing() const = 0;
};

// The words of the protocol in use; the front end sets them before any set-up or search.
const ProtocolWords& protocolWords();
void setProtocolWords(const ProtocolWords& words);

#endif
