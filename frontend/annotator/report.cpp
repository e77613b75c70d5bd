/*
 * Turns each game's analysis into whole-number figures, writes them into the output as PGN tags or
 * JSON, reads them back and adds them up per player. figuresOf feeds withOutputTags for PGN, while
 * jsonGameFields calls it for JSON Lines; readGameFigures goes the other way through Cursor, and
 * PlayerReport::add takes the result. Writers and readers mirror each other character by
 * character, so a change of wording, order or spacing must be made in both, and figures already
 * written in the old form then no longer read back.
 */
#include "frontend/annotator/report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "frontend/output/version.h"

namespace {
constexpr int kTenths = 10;
constexpr const char* kAnnotatorTag = "Annotator";
constexpr const char* kSideTags[2] = {"White", "Black"};
constexpr const char* kJsonSides[2] = {"white", "black"};
// Used by both the writer and the reader. The leading comma is there because the field is appended
// to an object that already has others.
constexpr const char* kJsonReport = ",\"report\":{";

// Rounds to the nearest tenth, halves away from zero: 91.26 becomes 913.
int tenthsOf(double value) { return int(std::lround(value * kTenths)); }

// Splits 913 into "91" and "3", and 5 into "0" and "5". The value must not be negative, since the
// remainder would then bring a sign of its own after the point.
std::string tenthsText(std::int64_t tenths) {
    return std::to_string(tenths / kTenths) + "." + std::to_string(tenths % kTenths);
}

// A text read from its start, word by word.
class Cursor {
  public:
    // Keeps a reference, not a copy, so the text must outlive the cursor. The start must not lie
    // past the end of the text, or compare in word() throws.
    explicit Cursor(const std::string& text, std::size_t at = 0) : text_(text), at_(at) {}
    // Steps over w when the text continues with exactly that, and stays put otherwise. Calls are
    // chained with &&, so the first mismatch ends the whole read.
    bool word(const char* w) {
        const std::size_t n = std::strlen(w);
        if (text_.compare(at_, n, w) != 0) return false;
        at_ += n;
        return true;
    }
    bool number(int& out) {
        std::size_t end = at_;
        while (end < text_.size() && end - at_ < 9 && text_[end] >= '0' && text_[end] <= '9') ++end;
        // At least one digit is required, so a sign or a space before the number is refused.
        if (end == at_) return false;
        out = std::atoi(text_.c_str() + at_);
        at_ = end;
        return true;
    }
    // "91.3" as 913.
    bool tenths(int& out) {
        int whole = 0;
        // Exactly one decimal is read, as tenthsText writes it. In "91.35" the 5 stays behind, and
        // the next expected word then fails on it.
        if (!number(whole) || !word(".") || at_ >= text_.size() || !(text_[at_] >= '0' && text_[at_] <= '9'))
            return false;
        out = whole * kTenths + (text_[at_++] - '0');
        return true;
    }
    // A JSON string as jsonQuoted writes it.
    bool jsonString(std::string& out) {
        if (!word("\"")) return false;
        out.clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            // Escaped quotes are consumed further down, so a quote met here is the closing one.
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            if (e == 'u') {
                if (at_ + 4 > text_.size()) return false;
                out += char(std::strtol(text_.substr(at_, 4).c_str(), nullptr, 16));
                at_ += 4;
            } else {
                // Undoes the escapes of the quote and the backslash by taking the second character
                // as it stands.
                out += e;
            }
        }
        // The text ended before the closing quote, as in a line cut off.
        return false;
    }
    bool atEnd() const { return at_ == text_.size(); }

  private:
    const std::string& text_;
    std::size_t at_;
};

// The fallback is the name readPgnFigures also starts from, so a nameless side gets the same
// player when its game is read back.
std::string playerOf(const GameRecord& record, int side) {
    const std::string name = tagValue(record, kSideTags[side]);
    return name.empty() ? kUnknownPlayer : name;
}

std::string jsonFigures(const PlayerFigures& f) {
    return "{\"player\":" + jsonQuoted(f.player) + ",\"moves\":" + std::to_string(f.moves) +
           ",\"accuracy\":" + tenthsText(f.accuracyTenths) + ",\"acpl\":" + tenthsText(f.lossTenths) +
           ",\"blunders\":" + std::to_string(f.marks[int(Mark::Blunder)]) +
           ",\"mistakes\":" + std::to_string(f.marks[int(Mark::Mistake)]) +
           ",\"inaccuracies\":" + std::to_string(f.marks[int(Mark::Inaccuracy)]) + "}";
}

// Expects the fields in the order jsonFigures writes them, with no spaces between; on false, f may
// be partly filled.
bool readJsonFigures(Cursor& c, PlayerFigures& f) {
    return c.word("{\"player\":") && c.jsonString(f.player) && c.word(",\"moves\":") && c.number(f.moves) &&
           c.word(",\"accuracy\":") && c.tenths(f.accuracyTenths) && c.word(",\"acpl\":") && c.tenths(f.lossTenths) &&
           c.word(",\"blunders\":") && c.number(f.marks[int(Mark::Blunder)]) && c.word(",\"mistakes\":") &&
           c.number(f.marks[int(Mark::Mistake)]) && c.word(",\"inaccuracies\":") &&
           c.number(f.marks[int(Mark::Inaccuracy)]) && c.word("}");
}

// The figures of the first line of a JSON Lines game.
GameFigures readJsonlFigures(const std::string& text) {
    GameFigures g;
    // Looks in the first line only, which is where a game's figures are. A tag value cannot
    // imitate the key, because jsonQuoted puts a backslash before each quote inside a string. The
    // position found in the substring also holds for text, as both start at 0.
    const std::size_t at = text.substr(0, text.find('\n')).find(kJsonReport);
    if (at == std::string::npos) return g;
    Cursor c(text, at + std::strlen(kJsonReport));
    for (int side = 0; side < 2; ++side)
        if (!(c.word(side ? ",\"" : "\"") && c.word(kJsonSides[side]) && c.word("\":") &&
              readJsonFigures(c, g.sides[side])))
            return g;
    g.present = c.word("}");
    return g;
}

// A tag line of a PGN game as gametext writes it: its name and value.
bool readTagLine(const std::string& line, std::string& name, std::string& value) {
    if (line.size() < 5 || line[0] != '[' || line.back() != ']') return false;
    const std::size_t space = line.find(" \"");
    if (space == std::string::npos || line[line.size() - 2] != '"') return false;
    name = line.substr(1, space - 1);
    value.clear();
    // Starts after the space and the opening quote and stops before the closing quote and bracket.
    // A backslash is dropped and the next character kept, so A\"B becomes A"B; one that is the
    // last character of the value has nothing to escape and is kept.
    for (std::size_t i = space + 2; i + 2 < line.size(); ++i) {
        if (line[i] == '\\' && i + 3 < line.size()) ++i;
        value += line[i];
    }
    return true;
}

GameFigures readPgnFigures(const std::string& text) {
    GameFigures g;
    bool found[2] = {false, false};
    // Names are collected apart from the figures because the figures text does not hold them, and
    // put in after the loop so that the tags may come in any order.
    std::string players[2] = {kUnknownPlayer, kUnknownPlayer};
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline runs to the end of the text; at then passes the size and
        // the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) break;  // the end of the tags
        std::string name, value;
        if (!readTagLine(line, name, value)) continue;
        for (int side = 0; side < 2; ++side) {
            if (name == kSideTags[side] && !value.empty()) players[side] = value;
            if (name == kFiguresTags[side]) found[side] = readFiguresText(value, g.sides[side]);
        }
    }
    // Both sides must parse: a game with one readable figures tag counts as having none.
    g.present = found[0] && found[1];
    for (int side = 0; side < 2; ++side) g.sides[side].player = players[side];
    return g;
}

// Width is counted in bytes. Text that is already as wide or wider is returned uncut, which pushes
// the rest of its row to the right.
std::string padded(const std::string& s, std::size_t width, bool right) {
    if (s.size() >= width) return s;
    const std::string pad(width - s.size(), ' ');
    return right ? pad + s : s + pad;
}
}  // namespace

std::string jsonQuoted(const std::string& v) {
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

bool PlayerFigures::operator==(const PlayerFigures& o) const {
    return player == o.player && moves == o.moves && accuracyTenths == o.accuracyTenths && lossTenths == o.lossTenths &&
           std::equal(marks, marks + 4, o.marks);
}

GameFigures figuresOf(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    GameFigures g;
    // The sides are filled even when this is false, so readers must check it first.
    g.present = !record.epd && !game.moves.empty();
    for (int side = 0; side < 2; ++side) {
        const SideSummary& s = analysis.sides[side];
        PlayerFigures& f = g.sides[side];
        f.player = playerOf(record, side);
        f.moves = s.moves;
        // Rounding happens here, before anything is written or added, so a total built from fresh
        // games equals one built from games read back.
        f.accuracyTenths = tenthsOf(s.accuracy());
        f.lossTenths = tenthsOf(s.averageCentipawnLoss());
        // The entry for unmarked moves stays 0, as it does after reading back, since no output
        // format carries it; operator== compares all four.
        for (const Mark m : {Mark::Inaccuracy, Mark::Mistake, Mark::Blunder}) f.marks[int(m)] = s.marks[int(m)];
    }
    return g;
}

std::string figuresText(const PlayerFigures& f) {
    return std::to_string(f.moves) + " moves, accuracy " + tenthsText(f.accuracyTenths) + "%, average loss " +
           tenthsText(f.lossTenths) + " cp, " + std::to_string(f.marks[int(Mark::Blunder)]) + " ??, " +
           std::to_string(f.marks[int(Mark::Mistake)]) + " ?, " + std::to_string(f.marks[int(Mark::Inaccuracy)]) +
           " ?!";
}

// The inverse of figuresText. atEnd refuses anything after the last word, and on false out may
// hold the numbers read up to the mismatch.
bool readFiguresText(const std::string& text, PlayerFigures& out) {
    Cursor c(text);
    return c.number(out.moves) && c.word(" moves, accuracy ") && c.tenths(out.accuracyTenths) &&
           c.word("%, average loss ") && c.tenths(out.lossTenths) && c.word(" cp, ") &&
           c.number(out.marks[int(Mark::Blunder)]) && c.word(" ??, ") && c.number(out.marks[int(Mark::Mistake)]) &&
           c.word(" ?, ") && c.number(out.marks[int(Mark::Inaccuracy)]) && c.word(" ?!") && c.atEnd();
}

// Limits that are 0 are left out, and so are one thread and a second look of 1, which means none.
// The number of jobs does not appear.
std::string annotatorOf(const AnnotatorOptions& o) {
    const AnalysisLimits& l = o.limits;
    std::string s = std::string(kEngineName) + " " + kEngineVersion + ", " + o.search + " search";
    if (l.depth > 0) s += ", depth " + std::to_string(l.depth);
    if (l.nodes > 0) s += ", nodes " + std::to_string(l.nodes);
    if (l.movetimeMs > 0) s += ", movetime " + std::to_string(l.movetimeMs) + " ms";
    if (l.threads > 1) s += ", " + std::to_string(l.threads) + " threads";
    if (o.secondLook > 1) s += ", second look " + std::to_string(o.secondLook);
    return s;
}

GameRecord withOutputTags(const GameRecord& record, const GameFigures& figures, const std::string& annotator) {
    GameRecord out = record;
    auto ours = [](const std::pair<std::string, std::string>& tag) {
        return tag.first == kAnnotatorTag || tag.first == kFiguresTags[0] || tag.first == kFiguresTags[1];
    };
    // Old tags go even when this game has no figures to replace them, so an input that was
    // annotated before cannot pass on stale ones. The other tags keep their order.
    out.tags.erase(std::remove_if(out.tags.begin(), out.tags.end(), ours), out.tags.end());
    out.tags.emplace_back(kAnnotatorTag, annotator);
    if (figures.present)
        for (int side = 0; side < 2; ++side)
            out.tags.emplace_back(kFiguresTags[side], figuresText(figures.sides[side]));
    return out;
}

std::string jsonGameFields(const GameRecord& record, const ReplayedGame& game, const GameAnnotation& analysis) {
    std::string s;
    const GameFigures figures = figuresOf(record, game, analysis);
    // A game without figures gets no report field, which is how readJsonlFigures recognises it;
    // the tags object is written either way.
    if (figures.present)
        s += kJsonReport + std::string("\"white\":") + jsonFigures(figures.sides[0]) +
             ",\"black\":" + jsonFigures(figures.sides[1]) + "}";
    s += ",\"tags\":{";
    std::set<std::string> seen;
    for (const auto& [name, value] : record.tags) {
        // A repeated name is skipped to keep the object's keys unique. The insert comes before the
        // comma test, so the first tag sees a size of 1 and gets no comma.
        if (!seen.insert(name).second) continue;
        s += (seen.size() > 1 ? "," : "") + jsonQuoted(name) + ":" + jsonQuoted(value);
    }
    return s + "}";
}

GameFigures readGameFigures(OutputFormat format, const std::string& text) {
    return format == OutputFormat::Pgn ? readPgnFigures(text) : readJsonlFigures(text);
}

void PlayerReport::add(const GameFigures& game) {
    if (!game.present) return;
    ++games_;
    for (const PlayerFigures& f : game.sides) {
        // Creates the player's zeroed totals at the first game.
        Totals& t = players_[f.player];
        // A game counts once for a name on both sides (no name: "?" against "?").
        if (&f == &game.sides[White] || f.player != game.sides[White].player) ++t.games;
        t.moves += f.moves;
        // Weighted by moves so that long games count for more: 91.3 over 30 moves and 85.0 over 10
        // add 27390 and 8500. The cast comes first so that the product is formed in 64 bits.
        t.accuracyTenths += std::int64_t(f.accuracyTenths) * f.moves;
        t.lossTenths += std::int64_t(f.lossTenths) * f.moves;
        for (int m = 0; m < 4; ++m) t.marks[m] += f.marks[m];
    }
}

std::string PlayerReport::text() const {
    std::size_t width = std::strlen("Player");
    for (const auto& entry : players_) width = std::max(width, entry.first.size());
    // Each total's mean over the moves, rounded to a tenth.
    auto mean = [](std::int64_t tenthsTimesMoves, std::int64_t moves) {
        // Adds half the divisor in whole numbers to round to the nearest: 35890 over 40 moves
        // gives 71820 / 80 = 897, shown as 89.7. A player without moves gets "-" instead of a
        // division by zero.
        return moves ? tenthsText((2 * tenthsTimesMoves + moves) / (2 * moves)) : std::string("-");
    };
    std::string s = "torvo analyse: " + std::to_string(games_) + " game" + (games_ == 1 ? "" : "s") + ", " +
                    std::to_string(players_.size()) + " player" + (players_.size() == 1 ? "" : "s") + "\n\n";
    // Widths, headings and the cells below are matched by index, so a new column needs an entry in
    // all three and a new count in both loops.
    const std::size_t columns[] = {7, 7, 10, 9, 5, 5, 5};
    const char* headings[] = {"Games", "Moves", "Accuracy", "ACPL", "??", "?", "?!"};
    s += padded("Player", width, false);
    for (int i = 0; i < 7; ++i) s += padded(headings[i], columns[i], true);
    s += "\n";
    for (const auto& [player, t] : players_) {
        const std::string cells[] = {std::to_string(t.games),
                                     std::to_string(t.moves),
                                     mean(t.accuracyTenths, t.moves),
                                     mean(t.lossTenths, t.moves),
                                     std::to_string(t.marks[int(Mark::Blunder)]),
                                     std::to_string(t.marks[int(Mark::Mistake)]),
                                     std::to_string(t.marks[int(Mark::Inaccuracy)])};
        s += padded(player, width, false);
        for (int i = 0; i < 7; ++i) s += padded(cells[i], columns[i], true);
        s += "\n";
    }
    return s;
}

bool PlayerReport::write(const std::string& path, std::string& error) const {
    // Replaces an existing file. Binary mode keeps the newlines as they are on Windows too.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string t = text();
    // The flush brings out errors, such as a full disk, that buffering would hide until the close.
    const bool written = std::fwrite(t.data(), 1, t.size(), f) == t.size() && std::fflush(f) == 0;
    // Saved at once because fclose may overwrite errno.
    const int writeErrno = errno;
    // fclose stands first so that it runs even after a failed write. The message then uses the
    // write's error if there was one, and otherwise that of the close.
    if (std::fclose(f) != 0 || !written) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}
