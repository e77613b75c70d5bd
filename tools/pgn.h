// Game collections as text: PGN games (tags, and movetext: the main line's
// moves, and beside them the comments, NAGs, annotation signs and variations
// as notes, in the order written) and EPD or FEN lines (one position each), read one record at a
// time from a stream of any length, and a record's moves replayed into
// positions. A record that cannot be read says why and on which line; the
// reader then goes on with the next one.
#ifndef TORVO_TOOLS_PGN_H
#define TORVO_TOOLS_PGN_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/position.h"

// The longest line read whole; a longer one spoils its record.
constexpr std::size_t kMaxLineBytes = 1 << 20;

// The longest comment or variation kept; a longer one spoils its record.
constexpr std::size_t kMaxNoteBytes = 1 << 20;

// What the movetext says beside a main-line move: a comment (its text without
// the braces, blanks and line ends as single spaces; a ";" comment too), a NAG
// ("$1"; an annotation sign such as "!?" as its NAG) or a variation (its
// movetext without the outer parentheses, as words joined by single spaces,
// with its comments in braces).
struct MoveNote {
    enum class Kind { Comment, Nag, Variation };
    Kind kind;
    std::string text;
};

struct GameRecord {
    int number = 0;                                         // 1 for the first record of the input
    int firstLine = 0;                                      // the line it starts on (1-based)
    bool epd = false;                                       // one position of an EPD or FEN line
    std::vector<std::pair<std::string, std::string>> tags;  // as written, in order
    std::string fen;                 // the start position (FEN tag, EPD line); empty: the usual one
    std::vector<std::string> moves;  // the main line's move words as written
    std::vector<int> moveLines;      // the line of each
    // notes[0]: before the first move; notes[i + 1]: after moves[i] (a record
    // made otherwise may have none: see notesAt).
    std::vector<std::vector<MoveNote>> notes;
    std::string result = "*";  // the termination marker
    std::string error;         // not empty: the record cannot be read ...
    int errorLine = 0;         // ... because of this line
};

class GameReader {
  public:
    explicit GameReader(std::FILE* in) : in_(in) {}
    // The next record; false at the end of the input.
    bool next(GameRecord& out);
    int line() const { return line_; }

  private:
    // The next line into line_text_ (without its end); false at the end.
    bool readLine();

    std::FILE* in_;
    std::string text_;
    bool overlong_ = false;  // the line was longer than kMaxLineBytes (cut there)
    bool pending_ = false;   // text_ is a line read but not yet used
    bool ended_ = false;
    int line_ = 0;
    int records_ = 0;
};

// A record's game, replayed: the start position and every position after it.
struct ReplayedGame {
    std::vector<Position> positions;  // positions[i] is before moves[i]; one more than moves
    std::vector<Move> moves;
    bool startsFromFen = false;
};

// Replays the record's moves from its start position (a Chess960 one, its FEN
// in X-FEN or Shredder-FEN, for a Chess960 game or a FEN whose castling field
// names the rooks' files); false with the record's error and errorLine set
// when the position (and why) or a move is not legal, a move word is
// ambiguous (and which moves it may be), or a Chess960 game has no FEN.
// Needs the attack and key tables.
bool replayGame(GameRecord& record, ReplayedGame& out);

// The notes before the first move (ply 0) or after moves[ply - 1]; none when
// the record has none there.
const std::vector<MoveNote>& notesAt(const GameRecord& record, std::size_t ply);
// Whether a comment marks its move as a book move: "book", in any case (its
// [%...] commands aside).
bool isBookComment(const std::string& text);
// A comment's text without its [%name ...] commands (without every command
// when name is empty), blanks collapsed.
std::string withoutCommands(const std::string& text, const std::string& name);

// The value of a tag of the record; empty when it has none.
std::string tagValue(const GameRecord& record, const char* name);
// Whether the record is a Chess960 game: its Variant tag says Chess960 or
// Fischerandom (any case, blanks and hyphens aside: "Fischer Random" too).
bool isChess960Game(const GameRecord& record);
// Whether a FEN's castling field names its rooks by their files, as only a
// Chess960 position's can (Shredder-FEN "HAha", X-FEN's inner rooks).
bool isChess960Fen(const std::string& fen);

#endif
