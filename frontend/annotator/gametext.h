// An analysed game as output text, whole: annotated PGN (the source's tags,
// the game's number, a summary comment, [%eval] comments, ?! ? ?? as NAGs
// and the better move as a variation) or JSON Lines (one object a position).
#ifndef TORVO_FRONTEND_ANNOTATOR_GAMETEXT_H
#define TORVO_FRONTEND_ANNOTATOR_GAMETEXT_H

#include <string>

#include "frontend/annotator/options.h"
#include "tools/annotate.h"
#include "tools/pgn.h"

// The tag that numbers each output game as its input numbered it (the merge
// of shards and --resume read it).
constexpr const char* kGameNumberTag = "GameNumber";

std::string pgnText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis);
std::string jsonlText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis);

inline std::string gameText(OutputFormat format, const GameRecord& record, const ReplayedGame& game,
                            const GameAnnotation& analysis) {
    return format == OutputFormat::Pgn ? pgnText(record, game, analysis) : jsonlText(record, game, analysis);
}

// The [%eval] value of a score for the side to move, from White's view: "0.17", "-1.05", "#3", "#-2".
std::string evalText(int score, int side);

#endif
