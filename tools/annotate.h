// The analysis of one game: every position of its main line searched, and
// every move judged by how much of the mover's expected score it gave away
// (expected score 1 / (1 + e^(-0.00368208 cp)), a mate 1 or 0): a drop of 5
// points of 100 is an inaccuracy (?!), 10 a mistake (?), 15 a blunder (??);
// the move the search itself chose drops nothing. The web page's review uses
// the same scale and limits. Book moves (the first plies, or moves the input
// marks "book") are searched but not judged. Each move also has an accuracy on
// that scale (100 for no drop, halved by every 10 points dropped) and a loss in
// centipawns (scores held within +-1000, a mate counting as 1000).
#ifndef TORVO_TOOLS_ANNOTATE_H
#define TORVO_TOOLS_ANNOTATE_H

#include <functional>
#include <vector>

#include "tools/pgn.h"
#include "tools/searcher.h"

enum class Mark { None, Inaccuracy, Mistake, Blunder };

// The least drop of each mark.
constexpr double kInaccuracyDrop = 0.05;
// A move that seems to drop this much gets a second look (annotateGame).
constexpr double kSecondLookDrop = 0.05;
constexpr double kMistakeDrop = 0.10;
constexpr double kBlunderDrop = 0.15;
constexpr double kExpectedScoreScale = 0.00368208;
// The drop that halves a move's accuracy: a mistake's.
constexpr double kAccuracyHalvingDrop = kMistakeDrop;
// Scores beyond this many centipawns (mates too) count as this many in a move's
// loss: a won position stays won whatever the size of its score.
constexpr int kLossScoreCap = 1000;

// The expected score (0..1) of the side a score is for.
double expectedScore(int score);
Mark markOf(double drop);
// The NAG number of a mark: $6, $2, $4 (0 for none).
int markNag(Mark mark);
// The accuracy (0..100] of a move that drops `drop`: 100 * 2^(-drop / 0.10).
double moveAccuracy(double drop);
// The centipawns a move gives away, from the scores (each for its side to
// move) before and after it, each held within +-kLossScoreCap; 0 for a gain.
int centipawnLoss(int before, int after);
const char* markSign(Mark mark);

// The mate distance in moves of a mate score, positive when the side it is for
// mates, as UCI's "score mate" gives it; 0 for other scores and when that side
// is mated on the board.
int mateMoves(int score);
bool isMateScore(int score);

struct SideSummary {
    int moves = 0;
    double dropSum = 0;
    double accuracySum = 0;  // of moveAccuracy
    int centipawnLossSum = 0;
    int marks[4] = {0, 0, 0, 0};  // by Mark
    double averageLoss() const { return moves ? 100.0 * dropSum / moves : 0.0; }
    // The mean accuracy and centipawn loss of the moves (0 without moves).
    double accuracy() const { return moves ? accuracySum / moves : 0.0; }
    double averageCentipawnLoss() const { return moves ? double(centipawnLossSum) / moves : 0.0; }
};

struct GameAnnotation {
    std::vector<PositionAnalysis> positions;  // one per position, the last one's too
    std::vector<double> drops;                // per move
    std::vector<Mark> marks;                  // per move
    std::vector<bool> book;                   // per move: a book move, not judged (none: every move judged)
    SideSummary sides[2];                     // White, Black
};

// Searches every position of the game (the searcher starts a new game first)
// and judges every move but the book moves (book[i]: moves[i] is one);
// afterEach (when given) is called after each search.
// With secondLook above 1, every move that first seems to drop at least
// kSecondLookDrop is judged again on searches of the positions before and
// after it with secondLook times the effort (PositionSearcher::search).
GameAnnotation annotateGame(const ReplayedGame& game, PositionSearcher& searcher,
                            const std::function<void()>& afterEach = {}, const std::vector<bool>& book = {},
                            int secondLook = 1);

// The book moves of a record: its first skipPlies plies and the moves whose
// comment says "book".
std::vector<bool> bookMoves(const GameRecord& record, int skipPlies);

// The judgement of the moves of analysed positions (positions[i] before
// moves[i]) but the book moves of analysis.book; fills drops, marks and
// sides (which count the judged moves only).
void judgeMoves(const ReplayedGame& game, GameAnnotation& analysis);

#endif
