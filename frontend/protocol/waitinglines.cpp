/*
 * Queues whole lines in a deque and hands them back either whole or byte by byte. Both ways share
 * taken_, the read position in the first line, and bytes_, which falls as bytes are read, so the
 * bound applies to unread input only.
 */
#include "frontend/protocol/waitinglines.h"

#include <cstdio>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

bool WaitingLines::add(const std::string& line) {
    if (bytes_ + line.size() + 1 > kMaxBytes) {
        std::fputs(droppedLine_, stdout);
        std::fputs("\n", stdout);
        std::fflush(stdout);
        return false;
    }
    addPastBound(line);
    return true;
}

void WaitingLines::addPastBound(const std::string& line) {
    lines_.push_back(line);
    bytes_ += line.size() + 1;
}

std::string WaitingLines::take(std::size_t index) {
    std::string line = std::move(lines_[index]);
    lines_.erase(lines_.begin() + std::ptrdiff_t(index));
    // Bytes already read from the first line have left the count: with "level 40" and taken_ at 5,
    // 9 - 5 = 4 are subtracted.
    bytes_ -= line.size() + 1 - (index == 0 ? taken_ : 0);
    if (index == 0) taken_ = 0;
    return line;
}

int WaitingLines::nextByte() {
    if (lines_.empty()) return -1;
    const std::string& first = lines_.front();
    const int c = taken_ < first.size() ? static_cast<unsigned char>(first[taken_]) : '\n';
    ++taken_;
    --bytes_;
    // The line goes only once its line end is read: "go" gives g, o, then the newline.
    if (taken_ > first.size()) {
        lines_.pop_front();
        taken_ = 0;
    }
    return c;
}

int WaitingLines::peekByte() const {
    if (lines_.empty()) return -1;
    const std::string& first = lines_.front();
    return taken_ < first.size() ? static_cast<unsigned char>(first[taken_]) : '\n';
}

bool WaitingLines::wordWaiting() const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        for (std::size_t j = i == 0 ? taken_ : 0; j < lines_[i].size(); ++j)
            if (!isBlank(lines_[i][j])) return true;
    return false;
}

void WaitingLines::clear() {
    lines_.clear();
    taken_ = 0;
    bytes_ = 0;
}
