// How far an analysis is, on standard error: a bar redrawn in place when
// standard error is a terminal (games, positions, positions per second, time
// left), otherwise a plain line every so many games.
#ifndef TORVO_FRONTEND_ANNOTATOR_PROGRESS_H
#define TORVO_FRONTEND_ANNOTATOR_PROGRESS_H

#include <cstdint>

class Progress {
  public:
    // total: the games to analyse (0 when not known); bar: whether to draw a bar.
    Progress(int total, bool bar, int logEvery);
    // One more position is searched (the bar moves within long games too).
    void positionDone();
    // n more positions are done at once (a game's, when it is written).
    void positionsDone(std::uint64_t n);
    // One more game is done (analysed, or skipped as unreadable).
    void gameDone();
    // Ends the bar's line.
    void finish();
    double seconds() const;

  private:
    void draw(bool force);

    int total_, games_ = 0, logEvery_;
    bool bar_;
    std::uint64_t positions_ = 0;
    std::int64_t startMs_, lastDrawMs_ = -1000000;
};

// Whether standard error is a terminal.
bool standardErrorIsTerminal();

#endif
