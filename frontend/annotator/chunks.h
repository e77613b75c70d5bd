// Reading back what "torvo analyse" wrote: its output is a run of games, each
// written whole (PGN: tags with the game's number, a blank line, movetext, a
// blank line; JSON Lines: the game's positions, the last one with no move).
// --resume keeps the finished games of an output; the merge of shards joins
// outputs game by game in the order of the input.
#ifndef TORVO_FRONTEND_ANNOTATOR_CHUNKS_H
#define TORVO_FRONTEND_ANNOTATOR_CHUNKS_H

#include <cstdint>
#include <cstdio>
#include <string>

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

  private:
    bool readLine(std::string& line);
    bool nextPgn(GameChunk& out);
    bool nextJsonl(GameChunk& out);

    std::FILE* in_;
    OutputFormat format_;
    std::string pending_;
    bool hasPending_ = false;
    std::uint64_t offset_ = 0, completeBytes_ = 0;
};

// The output format a file was written in, from its name (.jsonl, .json: JSON
// Lines) or else its first byte.
OutputFormat formatOfFile(const std::string& path, std::FILE* in);

#endif
