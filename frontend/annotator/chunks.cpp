/*
 * Splits an annotated PGN or JSONL stream into one chunk of text per game and notes the run's
 * header and footer marks between them. next() picks the reader for the format, and both readers
 * draw their lines from readLine(), which counts the bytes taken. A chunk whose input ends early
 * is still returned, but not as complete.
 */
#include "frontend/annotator/chunks.h"

#include <cstdlib>
#include <cstring>

#include "frontend/annotator/gametext.h"

namespace {
// Gives 0 when the key is absent, which the callers treat as no game number; atoi stops at the
// first non-digit, so {"game":12,... gives 12.
int numberAfter(const std::string& line, const char* key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return 0;
    return std::atoi(line.c_str() + at + std::strlen(key));
}
}  // namespace

bool ChunkReader::readLine(std::string& line) {
    // A line handed back was counted in offset_ when first read, so it is not counted again.
    if (hasPending_) {
        hasPending_ = false;
        line = pending_;
        return true;
    }
    line.clear();
    int c;
    while ((c = std::getc(in_)) != EOF) {
        line += char(c);
        if (c == '\n') break;
    }
    offset_ += line.size();
    return !line.empty();
}

bool ChunkReader::takeMark(const std::string& line) {
    if (format_ == OutputFormat::Pgn ? line[0] != '%' : !isMarkLine(line)) return false;
    RunMark mark;
    // A header counts only before the first game, and only the first one is kept.
    if (!gameSeen_ && !hasHeader_ && readHeaderLine(line, mark)) {
        header_ = mark;
        hasHeader_ = true;
    } else if (readFooterLine(line, footer_, counts_)) {
        hasFooter_ = true;
    }
    return true;
}

bool ChunkReader::next(GameChunk& out) {
    out = GameChunk{};
    const bool got = format_ == OutputFormat::Pgn ? nextPgn(out) : nextJsonl(out);
    if (got) {
        gameSeen_ = true;
        // A footer holds only until another game follows it.
        hasFooter_ = false;
    }
    if (got && out.complete) completeBytes_ = offset_ - (hasPending_ ? pending_.size() : 0);
    return got;
}

bool ChunkReader::nextPgn(GameChunk& out) {
    std::string line;
    // Blank lines and marks before the game.
    do {
        if (!readLine(line)) return false;
    } while (line == "\n" || takeMark(line));
    const std::string tag = std::string("[") + kGameNumberTag + " \"";
    int blanks = 0;  // blank lines seen: the one after the tags, the one after the movetext
    for (;;) {
        // A last line without its newline is left out of the text, and the game stays incomplete.
        if (line.back() != '\n') return true;  // cut off
        out.text += line;
        if (line == "\n") {
            if (++blanks == 2) {
                out.complete = out.number > 0;
                return true;
            }
        } else if (blanks == 0 && line.compare(0, tag.size(), tag) == 0) {
            out.number = std::atoi(line.c_str() + tag.size());
        }
        if (!readLine(line)) return true;
    }
}

bool ChunkReader::nextJsonl(GameChunk& out) {
    std::string line;
    do {
        if (!readLine(line)) return false;
    } while (takeMark(line));
    out.number = numberAfter(line, "{\"game\":");
    for (;;) {
        if (line.back() != '\n') return true;  // cut off
        out.text += line;
        if (line.find("\"move\":null") != std::string::npos) {
            out.complete = out.number > 0;
            return true;
        }
        if (!readLine(line)) return true;
        // A mark line carries no game number and so reads as 0, which also ends the game; the next
        // call then takes it from pending_.
        if (numberAfter(line, "{\"game\":") != out.number) {
            pending_ = line;
            hasPending_ = true;
            return true;
        }
    }
}

OutputFormat formatOfFile(const std::string& path, std::FILE* in) {
    auto endsWith = [&path](const char* end) {
        const std::size_t n = std::strlen(end);
        return path.size() >= n && path.compare(path.size() - n, n, end) == 0;
    };
    if (endsWith(".jsonl") || endsWith(".json")) return OutputFormat::Jsonl;
    if (endsWith(".pgn")) return OutputFormat::Pgn;
    const int c = std::getc(in);
    // The peeked byte goes back so that the reader still sees the whole first line.
    if (c != EOF) std::ungetc(c, in);
    return c == '{' ? OutputFormat::Jsonl : OutputFormat::Pgn;
}
