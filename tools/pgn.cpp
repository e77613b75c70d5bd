#include "tools/pgn.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "core/fen.h"
#include "movegen/makemove.h"
#include "tools/san.h"

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::size_t firstNonSpace(const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

bool blank(const std::string& t) { return firstNonSpace(t) == t.size(); }

// Control bytes other than tab: not text.
bool hasBinary(const std::string& t) {
    for (const char ch : t) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\f' && c != '\v') || c == 0x7F) return true;
    }
    return false;
}

std::vector<std::string> words(const std::string& t) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && isSpace(t[i])) ++i;
        std::size_t j = i;
        while (j < t.size() && !isSpace(t[j])) ++j;
        if (j > i) out.push_back(t.substr(i, j - i));
        i = j;
    }
    return out;
}

// Why parseFen refused a start position, in the words of a skipped game's message.
const char* fenProblem(FenError e) {
    switch (e) {
        case FenError::Placement: return "a character that is no piece in its placement";
        case FenError::Ranks: return "its placement is not eight ranks of eight squares";
        case FenError::Colour: return "no side to move (w or b)";
        case FenError::Castling: return "its castling field cannot be read";
        case FenError::EnPassant: return "its en passant square cannot be read";
        case FenError::Illegal:
            return "no game can reach it (not one king a side, a pawn on a back rank, too many pieces, or the side "
                   "not to move in check)";
        case FenError::None: break;
    }
    return "";
}

// The message of a move word that names no single legal move.
std::string moveProblem(const Position& pos, const std::string& word) {
    const std::vector<Move> candidates = sanCandidates(pos, word.c_str());
    if (candidates.size() < 2) return "the move " + word + " is not legal here";
    std::string names;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        names += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + sanOf(pos, candidates[i]);
    return "ambiguous move " + word + ": it may be " + names;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The first word of an EPD or FEN line: eight ranks.
bool looksLikeFen(const std::string& t) {
    const std::vector<std::string> w = words(t);
    if (w.size() < 4) return false;
    int slashes = 0;
    for (const char c : w[0]) {
        if (c == '/')
            ++slashes;
        else if (!std::strchr("pnbrqkPNBRQK12345678", c))
            return false;
    }
    return slashes == 7 && (w[1] == "w" || w[1] == "b");
}

// The FEN of an EPD line (its four fields, and the counters when they follow).
std::string fenOfEpd(const std::string& t) {
    const std::vector<std::string> w = words(t);
    std::string fen = w[0] + ' ' + w[1] + ' ' + w[2] + ' ' + w[3];
    if (w.size() >= 6 && allDigits(w[4]) && allDigits(w[5])) return fen + ' ' + w[4] + ' ' + w[5];
    return fen + " 0 1";
}

// Reads the tags of one line from `at` into out; false when one is broken.
bool readTags(const std::string& t, std::size_t at, GameRecord& out) {
    std::size_t i = at;
    for (;;) {
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i == t.size()) return true;
        if (t[i] != '[') return false;
        ++i;
        while (i < t.size() && isSpace(t[i])) ++i;
        std::string name;
        while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_')) name += t[i++];
        if (name.empty()) return false;
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i == t.size() || t[i] != '"') return false;
        ++i;
        std::string value;
        for (;;) {
            if (i == t.size()) return false;
            const char c = t[i++];
            if (c == '"') break;
            if (c == '\\' && i < t.size()) {
                value += t[i++];
                continue;
            }
            value += c;
        }
        while (i < t.size() && isSpace(t[i])) ++i;
        if (i == t.size() || t[i] != ']') return false;
        ++i;
        out.tags.emplace_back(name, value);
    }
}

bool isResult(const std::string& w) { return w == "1-0" || w == "0-1" || w == "1/2-1/2" || w == "*"; }

// A move word without the move number written before it ("12.", "12...", "1.e4").
std::string withoutNumber(const std::string& w) {
    std::size_t k = 0;
    while (k < w.size() && w[k] >= '0' && w[k] <= '9') ++k;
    if (k == w.size()) return "";  // a number alone
    if (k > 0 && w[k] != '.') return w;
    while (k < w.size() && w[k] == '.') ++k;
    return w.substr(k);
}

// The NAG of an annotation sign: "!" $1, "?" $2, "!!" $3, "??" $4, "!?" $5, "?!" $6; 0 for other words.
int signNag(const std::string& sign) {
    constexpr const char* kSigns[] = {"!", "?", "!!", "??", "!?", "?!"};
    for (std::size_t k = 0; k < std::size(kSigns); ++k)
        if (sign == kSigns[k]) return int(k) + 1;
    return 0;
}

// A NAG as written ("$" and digits); false for other words.
bool isNag(const std::string& w) { return w.size() > 1 && w[0] == '$' && allDigits(w.substr(1)); }

// Text with its blanks and line ends as single spaces, none at either end.
std::string collapsed(const std::string& t) {
    std::string out;
    for (const std::string& w : words(t)) out += (out.empty() ? "" : " ") + w;
    return out;
}

// The movetext of a PGN game, line by line.
struct Movetext {
    bool inComment = false;
    int depth = 0;          // variations open
    bool ended = false;     // the termination marker came
    std::string comment;    // the text of the comment being read
    std::string variation;  // the words of the outermost variation being read

    void line(const std::string& t, int lineNumber, GameRecord& out) {
        std::size_t i = 0;
        const std::size_t n = t.size();
        if (inComment) comment += ' ';  // the line end between two lines of a comment
        while (i < n && !ended) {
            const char c = t[i];
            if (inComment) {
                const std::size_t close = t.find('}', i);
                keep(comment, t.substr(i, close == std::string::npos ? std::string::npos : close - i), lineNumber, out);
                if (close == std::string::npos) return;
                inComment = false;
                commentEnded(lineNumber, out);
                i = close + 1;
            } else if (isSpace(c)) {
                ++i;
            } else if (c == '{') {
                inComment = true;
                comment.clear();
                ++i;
            } else if (c == '}') {
                ++i;  // closes no comment: skipped, as the words of no move are
            } else if (c == ';') {
                // A comment to the end of the line, kept as a comment in braces.
                comment.clear();
                for (std::size_t k = i + 1; k < n; ++k)
                    if (t[k] != '}') comment += t[k];
                commentEnded(lineNumber, out);
                return;
            } else if (c == '(') {
                if (depth++ == 0)
                    variation.clear();
                else
                    variationWord("(", lineNumber, out);
                ++i;
            } else if (c == ')') {
                if (depth == 0 && out.error.empty()) {
                    out.error = "a ')' closes no variation";
                    out.errorLine = lineNumber;
                }
                if (depth > 1) variationWord(")", lineNumber, out);
                if (depth == 1) note(out, MoveNote::Kind::Variation, variation);
                if (depth > 0) --depth;
                ++i;
            } else {
                std::size_t j = i;
                while (j < n && !isSpace(t[j]) && !std::strchr("{}();", t[j])) ++j;
                word(t.substr(i, j - i), lineNumber, out);
                i = j;
            }
        }
    }

    void word(const std::string& w, int lineNumber, GameRecord& out) {
        if (depth > 0) {
            if (!isResult(w)) variationWord(w, lineNumber, out);
            return;
        }
        if (w[0] == '$') {
            if (isNag(w)) note(out, MoveNote::Kind::Nag, w);
            return;
        }
        if (isResult(w)) {
            out.result = w;
            ended = true;
            return;
        }
        const std::string move = withoutNumber(w);
        const std::size_t signs = move.find_last_not_of("!?");
        if (signs == std::string::npos) {
            // Annotation signs apart from their move.
            if (const int nag = signNag(move)) note(out, MoveNote::Kind::Nag, "$" + std::to_string(nag));
            return;
        }
        out.moves.push_back(move);
        out.moveLines.push_back(lineNumber);
        if (const int nag = signNag(move.substr(signs + 1))) note(out, MoveNote::Kind::Nag, "$" + std::to_string(nag));
    }

  private:
    // A note after the last move read (before the first: the game's).
    static void note(GameRecord& out, MoveNote::Kind kind, const std::string& text) {
        if (!out.error.empty()) return;  // a spoilt record's notes are never used
        if (out.notes.size() < out.moves.size() + 1) out.notes.resize(out.moves.size() + 1);
        out.notes[out.moves.size()].push_back(MoveNote{kind, text});
    }

    // Adds text to a note being read; a note too long spoils the record.
    static void keep(std::string& to, const std::string& text, int lineNumber, GameRecord& out) {
        if (!out.error.empty()) return;
        if (to.size() + text.size() > kMaxNoteBytes) {
            out.error = "a comment or variation longer than 1 MiB";
            out.errorLine = lineNumber;
            return;
        }
        to += text;
    }

    void variationWord(const std::string& w, int lineNumber, GameRecord& out) {
        keep(variation, (variation.empty() ? "" : " ") + w, lineNumber, out);
    }

    void commentEnded(int lineNumber, GameRecord& out) {
        const std::string text = collapsed(comment);
        comment.clear();
        if (depth > 0)
            variationWord(text.empty() ? "{ }" : "{ " + text + " }", lineNumber, out);
        else
            note(out, MoveNote::Kind::Comment, text);
    }
};
}  // namespace

bool GameReader::readLine() {
    if (pending_) {
        pending_ = false;
        return true;
    }
    if (ended_) return false;
    text_.clear();
    overlong_ = false;
    int c = std::getc(in_);
    if (c == EOF) {
        ended_ = true;
        return false;
    }
    while (c != EOF && c != '\n') {
        if (text_.size() < kMaxLineBytes)
            text_ += char(c);
        else
            overlong_ = true;
        c = std::getc(in_);
    }
    if (c == EOF) ended_ = true;
    if (!text_.empty() && text_.back() == '\r') text_.pop_back();
    if (line_ == 0 && text_.compare(0, 3, "\xEF\xBB\xBF") == 0) text_.erase(0, 3);
    ++line_;
    return true;
}

bool GameReader::next(GameRecord& out) {
    out = GameRecord{};
    for (;;) {
        if (!readLine()) return false;
        if (overlong_ || hasBinary(text_) || !(blank(text_) || text_[0] == '%')) break;
    }
    out.number = ++records_;
    out.firstLine = line_;
    auto fail = [&out](const char* why, int line) {
        if (!out.error.empty()) return;
        out.error = why;
        out.errorLine = line;
    };

    const std::size_t s = firstNonSpace(text_);
    if (!overlong_ && !hasBinary(text_) && text_[s] != '[' && looksLikeFen(text_)) {
        out.epd = true;
        out.fen = fenOfEpd(text_);
        return true;
    }

    Movetext movetext;
    bool sawMovetext = false;
    for (bool first = true;; first = false) {
        if (!first && !readLine()) {
            fail("the input ends before the game's result", line_);
            return true;
        }
        if (overlong_ || hasBinary(text_)) {
            fail(overlong_ ? "a line longer than 1 MiB" : "bytes that are not text", line_);
            sawMovetext = true;
            continue;
        }
        const std::size_t at = firstNonSpace(text_);
        const bool tagLine = at < text_.size() && text_[at] == '[';
        // Tags: the game's, or (after its movetext) the next game's; a spoilt
        // game ends at the next tag even inside what it opened.
        if (tagLine && (!movetext.inComment || !out.error.empty())) {
            if (sawMovetext) {
                pending_ = true;
                fail("the game has no result", line_ - 1);
                return true;
            }
            if (!readTags(text_, at, out)) fail("a broken tag", line_);
            continue;
        }
        if (!movetext.inComment && !text_.empty() && text_[0] == '%') continue;
        if (at < text_.size()) sawMovetext = true;
        movetext.line(text_, line_, out);
        if (movetext.ended) return true;
    }
}

const std::vector<MoveNote>& notesAt(const GameRecord& record, std::size_t ply) {
    static const std::vector<MoveNote> none;
    return ply < record.notes.size() ? record.notes[ply] : none;
}

std::string withoutCommands(const std::string& text, const std::string& name) {
    std::string kept;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find("[%", i);
        const std::size_t close = open == std::string::npos ? open : text.find(']', open);
        if (close == std::string::npos) {
            kept += text.substr(i);
            break;
        }
        const std::size_t nameEnd = std::min(text.find_first_of(" \t]", open + 2), close);
        const bool drop = name.empty() || text.compare(open + 2, nameEnd - open - 2, name) == 0;
        kept += text.substr(i, (drop ? open : close + 1) - i) + ' ';
        i = close + 1;
    }
    return collapsed(kept);
}

bool isBookComment(const std::string& text) {
    std::string lower;
    for (const char c : withoutCommands(text, "")) lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "book";
}

std::string tagValue(const GameRecord& record, const char* name) {
    for (const auto& [tag, value] : record.tags)
        if (tag == name) return value;
    return "";
}

bool isChess960Game(const GameRecord& record) {
    std::string variant;
    for (const char c : tagValue(record, "Variant"))
        if (c != ' ' && c != '-') variant += char(std::tolower(static_cast<unsigned char>(c)));
    return variant == "chess960" || variant == "fischerandom" || variant == "fischerrandom";
}

bool isChess960Fen(const std::string& fen) {
    const std::vector<std::string> fields = words(fen);
    if (fields.size() < 3) return false;
    for (const char c : fields[2])
        if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) return true;
    return false;
}

bool replayGame(GameRecord& record, ReplayedGame& out) {
    out = ReplayedGame{};
    std::string fen = record.epd ? record.fen : tagValue(record, "FEN");
    const bool chess960 = (!record.epd && isChess960Game(record)) || isChess960Fen(fen);
    // A Chess960 game starts from a position of its own: without one it cannot be replayed.
    if (chess960 && fen.empty()) {
        record.error = "Chess960 game without a FEN";
        record.errorLine = record.firstLine;
        return false;
    }
    out.startsFromFen = !fen.empty();
    if (fen.empty()) fen = builtinPositions[0];
    record.fen = fen;
    Position start;
    if (const FenError e = parseFen(fen.c_str(), start, chess960); e != FenError::None) {
        record.error = std::string("its position (FEN) is not legal: ") + fenProblem(e);
        record.errorLine = record.firstLine;
        return false;
    }
    if (record.moves.size() >= std::size_t(kMaxGamePlies)) {
        record.error = "more moves than a game can have";
        record.errorLine = record.firstLine;
        return false;
    }
    std::vector<Position> records(record.moves.size() + 2);
    Board b;
    startBoard(b, start, records.data(), int(records.size()));
    out.positions.push_back(b.pos);
    for (std::size_t i = 0; i < record.moves.size(); ++i) {
        const Move m = parseSan(b.pos, record.moves[i].c_str());
        if (!m || !makeMove(b, m)) {
            record.error = moveProblem(b.pos, record.moves[i]);
            record.errorLine = record.moveLines[i];
            return false;
        }
        out.moves.push_back(m);
        out.positions.push_back(b.pos);
    }
    return true;
}
