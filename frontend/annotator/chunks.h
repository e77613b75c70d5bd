// Reading back what "torvo analyse" wrote: its output is a run of games, each
// written whole (PGN: tags with the game's number, a blank line, movetext, a
// blank line; JSON Lines: the game's positions, the last one with no move).
// An output file also holds a header line first and a footer line last
// (frontend/annotator/marks.h), which the reader takes apart from the games.
// --resume keeps the finished games of an output; the merge of shards joins
// outputs game by game in the order of the input.
#ifndef TORVO_FRONTEND_ANNOTATOR_CHUNKS_H
#define TORVO_FRONTEND_ANNOTATOR_CHUNKS_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "frontend/annotator/marks.h"
#include "frontend/annotator/options.h"

struct GameChunk {
    int number = 0;    // the game's number in the input (0: none found)
    std::string text;  // as written
    bool complete = false;
};

class ChunkReader {
  public:
    ChunkReader(std::FILE* in, OutputFormat format) : in_(in), format_(format) {}
    // The next game; false at the end of the file.
    bool next(GameChunk& out);
    // Bytes of the file up to the end of the last complete game returned.
    std::uint64_t completeBytes() const { return completeBytes_; }
    // The header read before the first game, if any.
    bool hasHeader() const { return hasHeader_; }
    const RunMark& header() const { return header_; }
    // The footer read after the last game returned, if any (a game after it
    // takes it back).
    bool hasFooter() const { return hasFooter_; }
    const RunMark& footer() const { return footer_; }
    const RunCounts& footerCounts() const { return counts_; }

  private:
    bool readLine(std::string& line);
    bool nextPgn(GameChunk& out);
    bool nextJsonl(GameChunk& out);
    // Takes a mark line apart from the games; false when the line is none.
    bool takeMark(const std::string& line);

    std::FILE* in_;
    OutputFormat format_;
    std::string pending_;
    bool hasPending_ = false;
    std::uint64_t offset_ = 0, completeBytes_ = 0;
    bool hasHeader_ = false, hasFooter_ = false, gameSeen_ = false;
    RunMark header_, footer_;
    RunCounts counts_;
};

// The output format a file was written in, from its name (.jsonl, .json: JSON
// Lines) or else its first byte.
OutputFormat formatOfFile(const std::string& path, std::FILE* in);

#endif
