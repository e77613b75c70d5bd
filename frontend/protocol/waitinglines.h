// Lines that arrived during a search and wait for the main loop, in order,
// for every protocol: xboard's deferred lines (read back word by word) and
// UCI's waiting lines (taken back whole). What waits is held to kMaxBytes in
// all, each line counted with its line end; a line that would pass the bound
// is dropped, and the protocol's line for that says so.
#ifndef TORVO_FRONTEND_PROTOCOL_WAITINGLINES_H
#define TORVO_FRONTEND_PROTOCOL_WAITINGLINES_H

#include <cstddef>
#include <deque>
#include <string>

class WaitingLines {
  public:
    static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;

    // droppedLine: what is printed (on a line of its own) for a dropped line.
    explicit WaitingLines(const char* droppedLine) : droppedLine_(droppedLine) {}

    // Keeps line after the others; false, the line dropped and the dropped
    // line printed, when what waits would pass kMaxBytes.
    bool add(const std::string& line);
    // Keeps line whatever the bound (the end of input, taken in as a command).
    void addPastBound(const std::string& line);

    bool empty() const { return lines_.empty(); }
    std::size_t count() const { return lines_.size(); }
    // The line at index, whole (lines taken whole are never read byte by byte).
    const std::string& line(std::size_t index) const { return lines_[index]; }
    // The line at index, taken out.
    std::string take(std::size_t index = 0);

    // Byte by byte: the next byte of the first line, then its line end; -1
    // when nothing waits.
    int nextByte();
    int peekByte() const;
    // Whether anything but blanks waits.
    bool wordWaiting() const;

    void clear();

  private:
    std::deque<std::string> lines_;
    std::size_t taken_ = 0;  // bytes of the first line already read byte by byte
    std::size_t bytes_ = 0;  // what waits, line ends included
    const char* droppedLine_;
};

#endif
