#include "tools/pgn.h"

#include <cctype>
#include <cstring>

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

// The movetext of a PGN game, line by line.
struct Movetext {
    bool inComment = false;
    int depth = 0;       // variations open
    bool ended = false;  // the termination marker came

    void line(const std::string& t, int lineNumber, GameRecord& out) {
        std::size_t i = 0;
        const std::size_t n = t.size();
        while (i < n && !ended) {
            const char c = t[i];
            if (inComment) {
                const std::size_t close = t.find('}', i);
                if (close == std::string::npos) return;
                inComment = false;
                i = close + 1;
            } else if (isSpace(c)) {
                ++i;
            } else if (c == '{') {
                inComment = true;
                ++i;
            } else if (c == '}') {
                ++i;  // closes no comment: skipped, as the words of no move are
            } else if (c == ';') {
                return;
            } else if (c == '(') {
                ++depth;
                ++i;
            } else if (c == ')') {
                if (depth == 0 && out.error.empty()) {
                    out.error = "a ')' closes no variation";
                    out.errorLine = lineNumber;
                }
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
        if (w[0] == '$' || depth > 0) return;  // NAGs, and the moves of variations
        if (isResult(w)) {
            out.result = w;
            ended = true;
            return;
        }
        const std::string move = withoutNumber(w);
        if (move.empty() || move.find_first_not_of("!?") == std::string::npos) return;
        out.moves.push_back(move);
        out.moveLines.push_back(lineNumber);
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
