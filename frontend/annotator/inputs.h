// The records of every input file, one after another, numbered through all of
// them.
#ifndef TORVO_FRONTEND_ANNOTATOR_INPUTS_H
#define TORVO_FRONTEND_ANNOTATOR_INPUTS_H

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/pgn.h"

class InputSet {
  public:
    // Opens every file ("-": standard input); false with a message when one cannot be opened.
    bool open(const std::vector<std::string>& paths, std::string& error);
    ~InputSet();
    // The next record of all the files; false after the last one.
    bool next(GameRecord& out);
    // The file the last record came from.
    const std::string& currentPath() const { return paths_[current_]; }

  private:
    std::vector<std::string> paths_;
    std::vector<std::FILE*> files_;
    std::unique_ptr<GameReader> reader_;
    std::size_t current_ = 0;
    int numbered_ = 0;
};

#endif
