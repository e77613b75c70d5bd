/*
 * Opens every input before any record is read, so that a missing last file is reported at once,
 * then reads them in turn with one GameReader per file.
 */
#include "frontend/annotator/inputs.h"

#include <cerrno>
#include <cstring>

bool InputSet::open(const std::vector<std::string>& paths, std::string& error) {
    for (const std::string& p : paths) {
        std::FILE* f = p == "-" ? stdin : std::fopen(p.c_str(), "rb");
        if (!f) {
            error = "cannot read " + p + ": " + std::strerror(errno);
            return false;
        }
        paths_.push_back(p);
        files_.push_back(f);
    }
    return !files_.empty();
}

InputSet::~InputSet() {
    for (std::FILE* f : files_)
        if (f != stdin) std::fclose(f);
}

bool InputSet::next(GameRecord& out) {
    while (current_ < files_.size()) {
        if (!reader_) reader_.reset(new GameReader(files_[current_]));
        if (reader_->next(out)) {
            out.number = ++numbered_;
            return true;
        }
        reader_.reset();
        // current_ stays on the last file instead of running past it, so currentPath() keeps a
        // valid index.
        if (current_ + 1 == files_.size()) return false;
        ++current_;
    }
    return false;
}
