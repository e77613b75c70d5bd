/*
 * Counts games and positions and prints their state on standard error, as a bar redrawn in place
 * or as log lines. The counting calls update their number before any drawing, and draw() drops
 * unforced redraws that come too soon. The counters carry no lock, so calls must not overlap.
 */
#include "frontend/annotator/progress.h"

#include <cstdio>

#include "core/platform.h"

#ifdef _WIN32
#include <io.h>
bool standardErrorIsTerminal() { return _isatty(2) != 0; }
#else
#include <unistd.h>
bool standardErrorIsTerminal() { return isatty(2) != 0; }
#endif

namespace {
constexpr int kBarWidth = 24;
constexpr std::int64_t kRedrawMs = 250;

void printDuration(double seconds) {
    // Rounds to the nearest second: 3725.6 becomes 3726, printed as 1:02:06.
    const long long s = (long long)(seconds + 0.5);
    std::fprintf(stderr, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

Progress::Progress(int total, bool bar, int logEvery)
    : total_(total), logEvery_(logEvery), bar_(bar), startMs_(clockMs()) {
    if (bar_) draw(true);
}

double Progress::seconds() const { return double(clockMs() - startMs_) / 1000.0; }

void Progress::positionDone() {
    ++positions_;
    if (bar_) draw(false);
}

void Progress::positionsDone(std::uint64_t n) { positions_ += n; }

void Progress::gameDone() {
    ++games_;
    // The last game forces a redraw that the time limit could otherwise swallow.
    if (bar_)
        draw(games_ == total_);
    else if (games_ % logEvery_ == 0)
        draw(true);
}

void Progress::draw(bool force) {
    const std::int64_t now = clockMs();
    if (!force && now - lastDrawMs_ < kRedrawMs) return;
    lastDrawMs_ = now;
    const double elapsed = double(now - startMs_) / 1000.0;
    const double rate = elapsed > 0 ? double(positions_) / elapsed : 0.0;
    if (bar_) {
        // Rounds down: 5 of 12 games fill 10 of 24 cells.
        const int filled = total_ > 0 ? games_ * kBarWidth / total_ : 0;
        std::fputs("\r[", stderr);
        for (int i = 0; i < kBarWidth; ++i) std::fputc(i < filled ? '#' : '.', stderr);
        std::fputs("] ", stderr);
    }
    if (total_ > 0)
        std::fprintf(stderr, "games %d/%d", games_, total_);
    else
        std::fprintf(stderr, "games %d", games_);
    std::fprintf(stderr, ", positions %llu, %.1f positions/s", (unsigned long long)positions_, rate);
    // Needs a finished game for the mean: 3 of 12 games in 60 s leave 180 s.
    if (total_ > 0 && games_ > 0) {
        std::fputs(", left ", stderr);
        printDuration(elapsed / games_ * (total_ - games_));
    }
    // The spaces cover the tail of a longer earlier line.
    std::fputs(bar_ ? "   " : "\n", stderr);
    std::fflush(stderr);
}

void Progress::finish() {
    if (bar_) {
        draw(true);
        std::fputc('\n', stderr);
    }
}
