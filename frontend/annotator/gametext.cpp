/*
 * Turns one replayed and analysed game into text, either annotated PGN or one JSON object per
 * position. For PGN, the tags are gathered in a string while the movetext goes token by token
 * through Movetext, which decides the line breaks; the helpers for comments and variations write
 * to that one object in reading order. An index runs through a move's notes: the comments before
 * the first variation are merged with the engine's evaluation, and the rest follows from where the
 * index stopped. Scores come in for the side to move and are turned to White's view on the way
 * out.
 */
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
// Caps a variation in plies, its first move included, and sizes the position records that addLine
// keeps on the stack.
constexpr int kVariationPlies = 8;

// Movetext tokens joined by spaces into lines of at most kLineWidth characters.
class Movetext {
  public:
    void add(const std::string& token) {
        // The 1 is the joining space: a line of 70 characters still takes a token of 8 (70 + 1 + 8
        // = 79), while a token of 9 starts a new line. A token longer than the width is not split
        // and gets a line to itself.
        if (!line_.empty() && line_.size() + 1 + token.size() > kLineWidth) {
            text_ += line_ + '\n';
            line_.clear();
        }
        if (!line_.empty()) line_ += ' ';
        line_ += token;
    }
    // Flushes the line still being filled, which add() holds back from text_ until the next break;
    // without this the end of the movetext would be lost.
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
        // PGN strings need a backslash before a quote or a backslash, or a quote in the value
        // would end it early.
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"]\n";
}

// White's move is always numbered ("12."). Black's gets "12..." only on request and otherwise an
// empty string, which must not be added as a token: it would leave a stray space.
std::string moveNumber(const Position& pos, bool always) {
    if (pos.side == White) return std::to_string(pos.moveNumber) + ".";
    return always ? std::to_string(pos.moveNumber) + "..." : "";
}

// Zero takes the singular: "no mistake", "1 mistake", "2 mistakes".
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
    // The third bound holds whatever the caller asks for, because records is sized from
    // kVariationPlies.
    for (int i = 0; i < int(line.size()) && i < plies && i < kVariationPlies; ++i) {
        // The line is cut at its first illegal move and the moves before it stay, so sanOf and
        // makeMove get legal moves only.
        if (!isLegalHere(b.pos, line[std::size_t(i)])) break;
        // Only the first move forces a number, so a line that starts with Black reads "12... Nc6
        // 13. Nf3 d5".
        const std::string number = moveNumber(b.pos, i == 0);
        if (!number.empty()) out.add(number);
        out.add(sanOf(b.pos, line[std::size_t(i)]));
        makeMove(b, line[std::size_t(i)]);
    }
}

// Words of a comment's text as tokens, so that lines break between them.
void addWords(Movetext& out, const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // At the last word find gives npos, which min turns into the text's end; i then passes the
        // end and the loop stops. Runs of spaces give empty words, which are skipped.
        const std::size_t j = std::min(text.find(' ', i), text.size());
        if (j > i) out.add(text.substr(i, j - i));
        i = j + 1;
    }
}

// Words of a comment's text as tokens, each [%...] command one token.
void addCommentWords(Movetext& out, const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A command such as [%csl Gd4] holds a space, so it is taken up to its closing bracket and
        // no line break can fall inside it. One that is never closed ends at the next space like a
        // plain word.
        std::size_t j = text.compare(i, 2, "[%") == 0 ? text.find(']', i) : std::string::npos;
        j = j == std::string::npos ? std::min(text.find(' ', i), text.size()) : j + 1;
        out.add(text.substr(i, j - i));
        i = j;
    }
}

// A comment of the input's text and the engine's [%eval] (either may be empty), as one.
void addComment(Movetext& out, const std::string& text, const std::string& eval) {
    if (text.empty() && eval.empty()) return;
    if (text.empty()) {
        out.add("{ " + eval + " }");
        return;
    }
    out.add("{");
    addCommentWords(out, text);
    if (!eval.empty()) out.add(eval);
    out.add("}");
}

// The input's comments from notes[at] up to its next variation, joined, and
// whether there was one; NAGs on the way are passed over (they go after the
// move). An [%eval] of the input gives way to the engine's.
bool takeComments(const std::vector<MoveNote>& notes, std::size_t& at, std::string& text) {
    bool any = false;
    text.clear();
    // at is left on the variation or at the end, and addInputNotes goes on from there.
    for (; at < notes.size() && notes[at].kind != MoveNote::Kind::Variation; ++at) {
        if (notes[at].kind != MoveNote::Kind::Comment) continue;
        // Set even if nothing is kept: a comment holding only an [%eval] gives true with an empty
        // text.
        any = true;
        const std::string kept = withoutCommands(notes[at].text, "eval");
        if (!kept.empty()) text += (text.empty() ? "" : " ") + kept;
    }
    return any;
}

// The NAGs of a move: the input's, each once, then the engine's mark unless
// the input judged the move itself (a NAG from $1 to $6).
std::vector<std::string> nagsOf(const std::vector<MoveNote>& notes, Mark mark) {
    constexpr int kLastMoveAssessment = 6;
    std::vector<std::string> nags;
    bool assessed = false;
    for (const MoveNote& note : notes) {
        if (note.kind != MoveNote::Kind::Nag || std::find(nags.begin(), nags.end(), note.text) != nags.end()) continue;
        nags.push_back(note.text);
        // The + 1 skips the "$": "$4" gives 4 and counts as a judgement of the move, "$14" gives
        // 14 and leaves room for the engine's mark.
        assessed |= std::atoi(note.text.c_str() + 1) <= kLastMoveAssessment;
    }
    if (mark != Mark::None && !assessed) nags.push_back("$" + std::to_string(markNag(mark)));
    return nags;
}

// The input's variations and the comments after them, in their order.
void addInputNotes(Movetext& out, const std::vector<MoveNote>& notes, std::size_t at) {
    std::string text;
    while (at < notes.size()) {
        if (notes[at].kind == MoveNote::Kind::Variation) {
            out.add("(");
            addCommentWords(out, notes[at].text);
            out.add(")");
            ++at;
        } else if (takeComments(notes, at, text)) {
            out.add(text.empty() ? "{ }" : "{");
            if (!text.empty()) {
                addCommentWords(out, text);
                out.add("}");
            }
        }
    }
}

// A better move than the one played, and the search's line after it, as a variation.
void addVariation(Movetext& out, const Position& pos, const std::vector<Move>& line, int score) {
    if (line.empty() || !isLegalHere(pos, line[0])) return;
    out.add("(");
    Position records[2];
    Board b;
    startBoard(b, pos, records, 2);
    out.add(moveNumber(pos, true));
    out.add(sanOf(pos, line[0]));
    makeMove(b, line[0]);
    // The score belongs to the position before the move, so it is turned by pos.side and not by
    // the side to move after it.
    out.add("{ [%eval " + evalText(score, pos.side) + "] }");
    // The rest begins as a line of its own, so the reply is numbered again after the comment: "(
    // 12. Nf3 { [%eval 0.17] } 12... Nc6 13. d4 )". One move is already out, hence one ply less: 1
    // + 7 = 8.
    addLine(out, b.pos, std::vector<Move>(line.begin() + 1, line.end()), kVariationPlies - 1);
    out.add(")");
}

// The better moves at a marked move: the search's line, or its several lines
// (--multipv) but the one of the move played.
void addBetterLines(Movetext& out, const Position& pos, const PositionAnalysis& before, Move played) {
    if (before.lines.size() > 1) {
        for (const AnalysedLine& line : before.lines)
            if (!line.pv.empty() && line.pv[0] != played) addVariation(out, pos, line.pv, line.score);
        return;
    }
    if (!before.best) return;
    std::vector<Move> line{before.best};
    // The rest of pv is used only if pv starts with best; otherwise its moves would follow from a
    // different position.
    if (before.pv.size() > 1 && before.pv[0] == before.best)
        line.insert(line.end(), before.pv.begin() + 1, before.pv.end());
    addVariation(out, pos, line, before.score);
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
    // The sign is printed apart because integer division loses it: for -5 the whole part is 0, so
    // "-", 0 and 05 together give "-0.05".
    std::snprintf(buf, sizeof buf, "%s%d.%02d", white < 0 ? "-" : "", std::abs(white) / 100, std::abs(white) % 100);
    return buf;
}

std::string pgnText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    std::string text;
    bool hasFen = false, hasSetUp = false;
    for (const auto& [name, value] : record.tags) {
        // The input's own number is dropped because record.number is written under the same tag
        // below, and the tag must not come twice.
        if (name == kGameNumberTag) continue;
        hasFen |= name == "FEN";
        hasSetUp |= name == "SetUp";
        text += tagLine(name, value);
    }
    // A game from a set position carries both tags; each is added only where the source lacked it.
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
        std::size_t at = 0;
        std::string lead;
        takeComments(notesAt(record, 0), at, lead);
        // The input's opening words and the summary share one pair of braces: with a lead the
        // brace opens here, and the summary then leaves out its own.
        if (!lead.empty()) {
            out.add("{");
            addCommentWords(out, lead);
        }
        addWords(out, std::string(lead.empty() ? "{ " : "") + "White: " + sideSummary(analysis.sides[White]) +
                          ". Black: " + sideSummary(analysis.sides[Black]) + "." + startText + " }");
    }
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const Position& pos = game.positions[i];
        const std::vector<MoveNote>& notes = notesAt(record, i + 1);
        // Black's moves are numbered too, since comments and variations stand between the moves.
        out.add(moveNumber(pos, true));
        out.add(sanOf(pos, game.moves[i]));
        const Mark mark = analysis.marks[i];
        for (const std::string& nag : nagsOf(notes, mark)) out.add(nag);
        // positions[i] is the position before move i and positions[i + 1] the one after it. The
        // comment takes its evaluation from the one after, the better lines from the one before,
        // as they replace the move.
        const PositionAnalysis& after = analysis.positions[i + 1];
        const Position& next = game.positions[i + 1];
        std::size_t at = 0;
        std::string comment;
        takeComments(notes, at, comment);
        addComment(out, comment, after.ended && next.inCheck ? "" : "[%eval " + evalText(after.score, next.side) + "]");
        addInputNotes(out, notes, at);
        if (mark != Mark::None) addBetterLines(out, pos, analysis.positions[i], game.moves[i]);
    }
    out.add(record.result);
    return text + out.finish() + '\n';
}

std::string jsonlText(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    std::string text;
    // A game of two moves gives plies 0, 1 and 2. The last has null for move and san, and no drop,
    // book or mark, which belong to a played move.
    for (std::size_t i = 0; i < analysis.positions.size(); ++i) {
        const PositionAnalysis& a = analysis.positions[i];
        const Position& pos = game.positions[i];
        const bool played = i < game.moves.size();
        std::string line = "{\"game\":" + std::to_string(record.number) + ",\"ply\":" + std::to_string(i) +
                           ",\"fen\":" + jsonQuoted(fenOf(pos));
        line += ",\"move\":" + (played ? "\"" + coordinateOf(game.moves[i]) + "\"" : std::string("null"));
        line += ",\"san\":" + (played ? jsonQuoted(sanOf(pos, game.moves[i])) : std::string("null"));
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
            // book may be shorter than the list of moves, so its size is checked first. The key is
            // written only when true.
            if (i < analysis.book.size() && analysis.book[i]) line += ",\"book\":true";
            line += ",\"mark\":" +
                    (analysis.marks[i] == Mark::None ? std::string("null") : jsonQuoted(markSign(analysis.marks[i])));
        }
        // Fields of the whole game go on the line of ply 0 alone, so that they are not repeated
        // for each position.
        if (i == 0) line += jsonGameFields(record, game, analysis);
        line += ",\"result\":" + jsonQuoted(record.result) + "}\n";
        text += line;
    }
    return text;
}
