// The report of "torvo analyse" per player: each game's figures for each side
// (the moves judged, the accuracy, the average centipawn loss and the counts
// of ??, ? and ?!), carried in the output itself (PGN tags, a JSON object in
// the game's first line) so that --resume and the merge of shards read them
// back, and their totals per player name over a run, as a plain-text table
// (--report FILE). The totals add whole numbers (tenths as written), so the
// report of merged shards is the report of one run, in any order.
// The output's other game fields live here too: the Annotator tag and the
// input's tags in JSON Lines.
#ifndef TORVO_FRONTEND_ANNOTATOR_REPORT_H
#define TORVO_FRONTEND_ANNOTATOR_REPORT_H

#include <cstdint>
#include <map>
#include <string>

#include "frontend/annotator/options.h"
#include "tools/annotate.h"
#include "tools/pgn.h"

// The tags of a side's figures in PGN output.
constexpr const char* kFiguresTags[2] = {"WhiteAnalysis", "BlackAnalysis"};
// The name of a player whose game names none.
constexpr const char* kUnknownPlayer = "?";

// One side's figures in one game, as the output writes them.
struct PlayerFigures {
    std::string player;
    int moves = 0;
    int accuracyTenths = 0;       // the mean accuracy of the moves, in tenths of a point
    int lossTenths = 0;           // the mean centipawn loss, in tenths of a centipawn
    int marks[4] = {0, 0, 0, 0};  // by Mark (the unmarked moves not counted)
    bool operator==(const PlayerFigures& o) const;
};

struct GameFigures {
    bool present = false;    // a game with moves (no EPD line, no empty game)
    PlayerFigures sides[2];  // White, Black
};

GameFigures figuresOf(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis);

// "34 moves, accuracy 91.3%, average loss 23.4 cp, 0 ??, 1 ?, 2 ?!" and back
// (the player aside).
std::string figuresText(const PlayerFigures& f);
bool readFiguresText(const std::string& text, PlayerFigures& out);

// "Torvo Chess 1.2.1 ZQ, strong search, nodes 20000, second look 2": the engine, its search and its limits.
std::string annotatorOf(const AnnotatorOptions& options);

// The record with the tags of its PGN output: the input's, and the Annotator
// and the figures tags in place of any the input had.
GameRecord withOutputTags(const GameRecord& record, const GameFigures& figures, const std::string& annotator);

// The fields the first JSON Lines object of a game adds: the figures
// (,"report":{"white":{...},"black":{...}}, with moves) and the input's tags
// (,"tags":{...}, the first of a name when it comes twice, with the opening
// tags the annotator added).
std::string jsonGameFields(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis);

// A JSON string: the text quoted, its quotes and backslashes escaped, control characters as \u00XX.
std::string jsonQuoted(const std::string& text);

// A game of an output, as written, read back; present is false when it has no figures.
GameFigures readGameFigures(OutputFormat format, const std::string& text);

// The totals per player of the games added.
class PlayerReport {
  public:
    void add(const GameFigures& game);
    // The table, sorted by player name.
    std::string text() const;
    // Writes the table to a file; false with a message when it cannot.
    bool write(const std::string& path, std::string& error) const;

  private:
    struct Totals {
        std::int64_t games = 0, moves = 0;
        std::int64_t accuracyTenths = 0, lossTenths = 0;  // each game's times its moves
        std::int64_t marks[4] = {0, 0, 0, 0};
    };
    std::map<std::string, Totals> players_;
    std::int64_t games_ = 0;
};

#endif
