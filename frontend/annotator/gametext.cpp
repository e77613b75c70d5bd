#include "frontend/annotator/gametext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frontend/annotator/report.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "tools/san.h"

namespace {
constexpr std::size_t kLineWidth = 79;
constexpr int kVariationPlies = 8;

// Movetext tokens joined by spaces into lines of at most kLineWidth characters.
class Movetext {
  public:
    void add(const std::string& token) {
        if (!line_.empty() && line_.size() + 1 + token.size() > kLineWidth) {
            text_ += line_ + '\n';
            line_.clear();
        }
        if (!line_.empty()) line_ += ' ';
        line_ += token;
    }
    std::string finish() {
        if (!line_.empty()) text_ += line_ + '\n';
        line_.clear();
        return text_;
    }

  private:
    std::string text_, line_;
};

std::string tagLine(const std::string& name, const std::string& value) {
    std::string s = "[" + name + " \"";
    for (const char c : value) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"]\n";
}

std::string jsonString(const std::string& v) {
    std::string s = "\"";
    for (const char c : v) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + '"';
}

std::string moveNumber(const Position& pos, bool always) {
    if (pos.side == White) return std::to_string(pos.moveNumber) + ".";
    return always ? std::to_string(pos.moveNumber) + "..." : "";
}

std::string countText(int n, const char* word, const char* plural) {
    if (n == 0) return std::string("no ") + word;
    return std::to_string(n) + " " + (n == 1 ? word : plural);
}

std::string sideSummary(const SideSummary& s) {
    char average[32];
    std::snprintf(average, sizeof average, "%.1f", s.averageLoss());
    return countText(s.marks[int(Mark::Inaccuracy)], "inaccuracy", "inaccuracies") + ", " +
           countText(s.marks[int(Mark::Mistake)], "mistake", "mistakes") + ", " +
           countText(s.marks[int(Mark::Blunder)], "blunder", "blunders") + ", average loss " + average + " points in " +
           std::to_string(s.moves) + " moves";
}

// The legal moves of line from pos, as SAN tokens with their numbers, up to `plies`.
void addLine(Movetext& out, Position pos, const std::vector<Move>& line, int plies) {
    Position records[kVariationPlies + 2];
    Board b;
    startBoard(b, pos, records, kVariationPlies + 2);
    for (int i = 0; i < int(line.size()) && i < plies && i < kVariationPlies; ++i) {
        if (!isLegalHere(b.pos, line[std::size_t(i)])) break;
        const std::string number = moveNumber(b.pos, i == 0);
        if (!number.empty()) out.add(number);
        out.add(sanOf(b.pos, line[std::size_t(i)]));
        makeMove(b, line[std::size_t(i)]);
    }
}

std::string evalComment(const PositionAnalysis& a, int side) { return "{ [%eval " + evalText(a.score, side) + "] }"; }

// Words of a comment's text as tokens, so that lines break between them.
void addWords(Movetext& out, const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = std::min(text.find(' ', i), text.size());
        if (j > i) out.add(text.substr(i, j - i));
        i = j + 1;
    }
}

// The score object of JSON Lines, from White's view.
std::string jsonScore(int score, int side) {
    const int white = side == White ? score : -score;
    if (isMateScore(score)) {
        const int mate = mateMoves(score);
        return "{\"mate\":" + std::to_string(side == White ? mate : -mate) + "}";
    }
    return "{\"cp\":" + std::to_string(white) + "}";
}

std::string jsonMoves(const std::vector<Move>& moves) {
    std::string s = "[";
    for (std::size_t i = 0; i < moves.size(); ++i) s += (i ? ",\"" : "\"") + coordinateOf(moves[i]) + "\"";
    return s + "]";
}
}  // namespace

std::string evalText(int score, int side) {
    if (isMateScore(score)) {
        const int mate = mateMoves(score);
        return "#" + std::to_string(side == White ? mate : -mate);
    }
    const int white = side == White ? score : -score;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d.%02d", white < 0 ? "-" : "", std::abs(white) / 100, std::abs(white) % 100);
    return buf;
}

std::string pgnText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    std::string text;
    bool hasFen = false, hasSetUp = false;
    for (const auto& [name, value] : record.tags) {
        if (name == kGameNumberTag) continue;
        hasFen |= name == "FEN";
        hasSetUp |= name == "SetUp";
        text += tagLine(name, value);
    }
    if (game.startsFromFen && !hasFen) text += tagLine("FEN", record.fen);
    if (game.startsFromFen && !hasSetUp) text += tagLine("SetUp", "1");
    text += tagLine(kGameNumberTag, std::to_string(record.number));
    text += '\n';

    Movetext out;
    const PositionAnalysis& first = analysis.positions[0];
    const Position& start = game.positions[0];
    // A mate on the board has no evaluation: the move before it says "#".
    const std::string startEval =
        first.ended && start.inCheck ? "" : "[%eval " + evalText(first.score, start.side) + "]";
    if (record.epd) {
        // The position alone: its evaluation and the search's line in a comment.
        out.add("{");
        if (!startEval.empty()) out.add(startEval);
        if (first.best) {
            out.add("Best:");
            addLine(out, start, first.pv, kVariationPlies);
        }
        out.add("}");
    } else {
        // One comment: chess.js, for one, reads no two in a row.
        const std::string startText = game.moves.empty() && !startEval.empty() ? " " + startEval : "";
        addWords(out, "{ White: " + sideSummary(analysis.sides[White]) +
                          ". Black: " + sideSummary(analysis.sides[Black]) + "." + startText + " }");
    }
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const Position& pos = game.positions[i];
        out.add(moveNumber(pos, true));
        out.add(sanOf(pos, game.moves[i]));
        const Mark mark = analysis.marks[i];
        if (mark != Mark::None) out.add("$" + std::to_string(markNag(mark)));
        const PositionAnalysis& after = analysis.positions[i + 1];
        const Position& next = game.positions[i + 1];
        if (!(after.ended && next.inCheck)) out.add(evalComment(after, next.side));
        const PositionAnalysis& before = analysis.positions[i];
        if (mark != Mark::None && before.best) {
            out.add("(");
            Position records[2];
            Board b;
            startBoard(b, pos, records, 2);
            out.add(moveNumber(pos, true));
            out.add(sanOf(pos, before.best));
            makeMove(b, before.best);
            out.add(evalComment(before, pos.side));
            std::vector<Move> rest;
            if (before.pv.size() > 1 && before.pv[0] == before.best)
                rest.assign(before.pv.begin() + 1, before.pv.end());
            addLine(out, b.pos, rest, kVariationPlies - 1);
            out.add(")");
        }
    }
    out.add(record.result);
    return text + out.finish() + '\n';
}

std::string jsonlText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    std::string text;
    for (std::size_t i = 0; i < analysis.positions.size(); ++i) {
        const PositionAnalysis& a = analysis.positions[i];
        const Position& pos = game.positions[i];
        const bool played = i < game.moves.size();
        std::string line = "{\"game\":" + std::to_string(record.number) + ",\"ply\":" + std::to_string(i) +
                           ",\"fen\":" + jsonString(fenOf(pos));
        line += ",\"move\":" + (played ? "\"" + coordinateOf(game.moves[i]) + "\"" : std::string("null"));
        line += ",\"san\":" + (played ? jsonString(sanOf(pos, game.moves[i])) : std::string("null"));
        line += ",\"best\":" + (a.best ? "\"" + coordinateOf(a.best) + "\"" : std::string("null"));
        line += ",\"score\":" + jsonScore(a.score, pos.side);
        line += ",\"depth\":" + std::to_string(a.depth) + ",\"nodes\":" + std::to_string(a.nodes);
        line += ",\"pv\":" + jsonMoves(a.pv);
        if (a.lines.size() > 1) {
            line += ",\"lines\":[";
            for (std::size_t k = 0; k < a.lines.size(); ++k)
                line += std::string(k ? "," : "") + "{\"score\":" + jsonScore(a.lines[k].score, pos.side) +
                        ",\"pv\":" + jsonMoves(a.lines[k].pv) + "}";
            line += "]";
        }
        if (played) {
            char drop[32];
            std::snprintf(drop, sizeof drop, "%.4f", analysis.drops[i]);
            line += std::string(",\"drop\":") + drop;
            line += ",\"mark\":" +
                    (analysis.marks[i] == Mark::None ? std::string("null") : jsonString(markSign(analysis.marks[i])));
        }
        if (i == 0) line += jsonGameFields(record, game, analysis);
        line += ",\"result\":" + jsonString(record.result) + "}\n";
        text += line;
    }
    return text;
}
