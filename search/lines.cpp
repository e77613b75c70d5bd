// Several lines: after the best root move of a depth, the next best ones,
// each searched among the moves the lines before it left.
#include <algorithm>
#include <cstring>

#include "search/deepening.h"

// The root's principal variation kept as a line, with its score.
void keepLine(Line& line, const SearchState& s, int score) {
    line.length = s.pvLength[0];
    std::memcpy(line.pv, s.pv[0], sizeof(Move) * std::size_t(line.length));
    line.score = score;
}

// The line becomes the root's principal variation.
void followLine(SearchState& s, const Line& line) {
    std::memcpy(s.pv[0], line.pv, sizeof(Move) * std::size_t(line.length));
    s.pvLength[0] = line.length;
}

int searchMoreLines(SearchWorker& wk, int depth, int wanted, int previous) {
    SearchState& s = wk.s;
    Line* lines = wk.lines;
    int count = 1;
    wk.excludedCount = 0;
    for (; count < wanted; ++count) {
        wk.excluded[wk.excludedCount++] = lines[count - 1].pv[0];
        Line& line = lines[count];
        AspirationWindow window{-kMateScore, kMateScore, false, false};
        bool known = count < previous && line.length > 0;
        for (int i = 0; known && i < wk.excludedCount; ++i) known = wk.excluded[i] != line.pv[0];
        if (known) {
            followLine(s, line);
            window = nextWindow(wk, line.score, depth - 1);
        } else {
            s.pv[0][0] = 0;  // no line to follow
            s.pvLength[0] = 0;
        }
        int result = 0;
        const int score = searchDepth(wk, depth, window, result, nullptr, nullptr);
        if (s.stopSearch || s.pvLength[0] == 0) break;
        keepLine(line, s, score);
    }
    wk.excludedCount = 0;
    // Best first; the search of the first line goes on from the best one.
    std::stable_sort(lines, lines + count, [](const Line& a, const Line& b) { return a.score > b.score; });
    followLine(s, lines[0]);
    return count;
}
