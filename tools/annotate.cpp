#include "tools/annotate.h"

#include <algorithm>
#include <cmath>

#include "movegen/makemove.h"
#include "search/search.h"

double expectedScore(int score) {
    if (score > kMateBound) return 1.0;
    if (score < -kMateBound) return 0.0;
    return 1.0 / (1.0 + std::exp(-kExpectedScoreScale * score));
}

Mark markOf(double drop) {
    if (drop >= kBlunderDrop) return Mark::Blunder;
    if (drop >= kMistakeDrop) return Mark::Mistake;
    if (drop >= kInaccuracyDrop) return Mark::Inaccuracy;
    return Mark::None;
}

int markNag(Mark mark) {
    constexpr int nags[4] = {0, 6, 2, 4};
    return nags[int(mark)];
}

double moveAccuracy(double drop) {
    const double accuracy = kAccuracyScale * std::exp(-kAccuracyDecay * 100.0 * drop) - kAccuracyOffset;
    return std::clamp(accuracy, 0.0, 100.0);
}

int centipawnLoss(int before, int after) {
    const int held = std::clamp(before, -kLossScoreCap, kLossScoreCap);
    const int heldAfter = std::clamp(-after, -kLossScoreCap, kLossScoreCap);
    return std::max(0, held - heldAfter);
}

const char* markSign(Mark mark) {
    constexpr const char* signs[4] = {"", "?!", "?", "??"};
    return signs[int(mark)];
}

bool isMateScore(int score) { return score > kMateBound || score < -kMateBound; }

int mateMoves(int score) {
    if (score > kMateBound) return (kMateScore - score + 1) / 2;
    if (score < -kMateBound) return -((kMateScore + score) / 2);
    return 0;
}

namespace {
// Searches, in the order of the game, the positions of its main line that
// `wanted` picks (every one when it is empty) with the effort given, into
// positions (one per position); afterEach (when given) after each search.
void searchPositions(const ReplayedGame& game, PositionSearcher& searcher, int effort, const std::vector<bool>& wanted,
                     const std::function<void()>& afterEach, std::vector<PositionAnalysis>& positions) {
    std::vector<Position> records(game.moves.size() + 2);
    Board b;
    startBoard(b, game.positions[0], records.data(), int(records.size()));
    positions.resize(game.moves.size() + 1);
    for (std::size_t i = 0;; ++i) {
        if (wanted.empty() || wanted[i]) {
            positions[i] = searcher.search(b, effort);
            if (afterEach) afterEach();
        }
        if (i == game.moves.size()) break;
        makeMove(b, game.moves[i]);
    }
}

// The positions around every move that seems to drop much, searched again with more effort.
void lookAgain(const ReplayedGame& game, PositionSearcher& searcher, int effort, GameAnnotation& analysis) {
    std::vector<bool> again(analysis.positions.size(), false);
    for (std::size_t i = 0; i < analysis.drops.size(); ++i)
        if (analysis.drops[i] >= kSecondLookDrop) again[i] = again[i + 1] = true;
    searchPositions(game, searcher, effort, again, {}, analysis.positions);
}
}  // namespace

GameAnnotation annotateGame(const ReplayedGame& game, PositionSearcher& searcher,
                            const std::function<void()>& afterEach, const std::vector<bool>& book, int secondLook) {
    GameAnnotation analysis;
    analysis.book = book;
    searcher.newGame();
    searchPositions(game, searcher, 1, {}, afterEach, analysis.positions);
    judgeMoves(game, analysis);
    if (secondLook > 1) {
        lookAgain(game, searcher, secondLook, analysis);
        judgeMoves(game, analysis);
    }
    return analysis;
}

void judgeMoves(const ReplayedGame& game, GameAnnotation& analysis) {
    analysis.drops.assign(game.moves.size(), 0.0);
    analysis.marks.assign(game.moves.size(), Mark::None);
    for (SideSummary& s : analysis.sides) s = SideSummary{};
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        if (i < analysis.book.size() && analysis.book[i]) continue;
        const PositionAnalysis& before = analysis.positions[i];
        const PositionAnalysis& after = analysis.positions[i + 1];
        double drop = expectedScore(before.score) - expectedScore(-after.score);
        const bool bestMove = game.moves[i] == before.best;
        if (bestMove || drop < 0) drop = 0;
        const Mark mark = markOf(drop);
        analysis.drops[i] = drop;
        analysis.marks[i] = mark;
        SideSummary& side = analysis.sides[game.positions[i].side];
        side.moves += 1;
        side.dropSum += drop;
        side.accuracySum += moveAccuracy(drop);
        side.centipawnLossSum += bestMove ? 0 : centipawnLoss(before.score, after.score);
        side.marks[int(mark)] += 1;
    }
}

std::vector<bool> bookMoves(const GameRecord& record, int skipPlies) {
    std::vector<bool> book(record.moves.size(), false);
    for (std::size_t i = 0; i < book.size(); ++i) {
        book[i] = int(i) < skipPlies;
        for (const MoveNote& note : notesAt(record, i + 1))
            if (note.kind == MoveNote::Kind::Comment && isBookComment(note.text)) book[i] = true;
    }
    return book;
}
