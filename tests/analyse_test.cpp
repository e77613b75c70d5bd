// Game records and their analysis: SAN read and written, FEN written, PGN and
// EPD read (with what a PGN may hold beside the main line, and what breaks a
// record), the expected-score scale and its marks, the marks a search puts on
// games with known mistakes, and the figures per player that the output
// carries and the report adds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fen.h"
#include "frontend/annotator/gametext.h"
#include "frontend/annotator/report.h"
#include "movegen/legal.h"
#include "search/search.h"
#include "tests/fixtures.h"
#include "tools/annotate.h"
#include "tools/openings.h"
#include "tools/pgn.h"
#include "tools/san.h"

namespace {

Position positionOf(const char* fen) {
    initEngineTables();
    Position p{};
    EXPECT_EQ(parseFen(fen, p), FenError::None) << fen;
    return p;
}

// Every record of a PGN or EPD text.
std::vector<GameRecord> readAll(const std::string& text) {
    initEngineTables();
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    GameReader reader(f);
    std::vector<GameRecord> out;
    GameRecord r;
    while (reader.next(r)) out.push_back(r);
    std::fclose(f);
    return out;
}

struct SanCase {
    const char* fen;
    const char* san;         // as written
    const char* coordinate;  // the move it names
};

constexpr SanCase kSanCases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3", "g1f3"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8"},
    // Two knights reach d2: the file tells them apart; two rooks on a file: the rank.
    {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", "Ne2", "g1e2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
    {"4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "R1a4", "a1a4"},
    // Three queens reach e4: file and rank.
    {"8/8/1k6/8/7Q/8/K7/4Q2Q w - - 0 1", "Qh1e4", "h1e4"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "axb8=Q+", "a7b8q"},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8=N", "a7a8n"},
    {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "Ra8#", "a1a8"},
};

TEST(San, ReadAndWritten) {
    for (const SanCase& c : kSanCases) {
        const Position p = positionOf(c.fen);
        const Move m = parseSan(p, c.san);
        ASSERT_NE(m, 0u) << c.san << " in " << c.fen;
        EXPECT_EQ(coordinateOf(m), c.coordinate) << c.san;
        EXPECT_EQ(sanOf(p, m), c.san) << c.fen;
    }
}

TEST(San, ReadsTheUsualVariants) {
    struct Variant {
        const char* fen;
        const char* word;
        const char* coordinate;  // "" when it must be refused
    };
    constexpr Variant kVariants[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O+", "e1c1"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8Q", "a7a8q"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a7a8q"},
        {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a8", ""},  // a promotion needs its piece
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ngf3", "g1f3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4!?", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Ke2", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nd2", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", ""},  // two knights reach d2
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "d5", ""},   // a pawn captures with its file
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "\x01\xff", ""},
    };
    for (const Variant& v : kVariants) {
        const Move m = parseSan(positionOf(v.fen), v.word);
        EXPECT_EQ(m ? coordinateOf(m) : std::string(), v.coordinate) << v.word << " in " << v.fen;
    }
}

std::vector<std::string> fields(const std::string& fen) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= fen.size()) {
        const std::size_t j = std::min(fen.find(' ', i), fen.size());
        out.push_back(fen.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Written as read, but for en passant squares no capture can use (parseFen drops those).
TEST(FenText, WrittenAsRead) {
    initEngineTables();
    for (const char* fen : builtinPositions) {
        const std::vector<std::string> f = fields(fen);
        if (f.size() == 6 && f[3] == "-") {
            EXPECT_EQ(fenOf(positionOf(fen)), fen);
        }
    }
    EXPECT_EQ(fenOf(positionOf("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1")), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_EQ(fenOf(positionOf("4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1")), "4k3/8/8/8/3P4/8/8/4K3 b - - 0 1");
}

TEST(PgnReader, KeepsTheMainLineOfAnnotatedGames) {
    const std::vector<GameRecord> games = readAll(
        "% a line for other programs\n"
        "[Event \"A \\\"quoted\\\" name\"]\n[White \"X\"] [Black \"Y\"]\n"
        "\n"
        "{A comment before the first move} 1.e4 $1 e5!? (1... c5 2. Nf3 (2. c3 {and\n"
        "a comment over two lines (with brackets)}) d6) 2. Nf3 ; the rest of the line: 3. Bb5\n"
        "2... Nc6 3. Bb5 a6?! {last} 1-0\n"
        "\n"
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 bm c5; id \"after e4\";\n"
        "4k3/8/8/8/8/8/8/4K3 w - - 3 40\n"
        "1. d4 d5 *\n");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games[0].error, "");
    EXPECT_EQ(tagValue(games[0], "Event"), "A \"quoted\" name");
    EXPECT_EQ(tagValue(games[0], "Black"), "Y");
    EXPECT_EQ(games[0].moves, (std::vector<std::string>{"e4", "e5!?", "Nf3", "Nc6", "Bb5", "a6?!"}));
    EXPECT_EQ(games[0].result, "1-0");
    EXPECT_TRUE(games[1].epd);
    EXPECT_EQ(games[1].fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(games[2].fen, "4k3/8/8/8/8/8/8/4K3 w - - 3 40");
    EXPECT_EQ(games[3].moves, (std::vector<std::string>{"d4", "d5"}));
    EXPECT_EQ(games[3].number, 4);

    GameRecord first = games[0];
    ReplayedGame replayed;
    ASSERT_TRUE(replayGame(first, replayed));
    EXPECT_EQ(replayed.moves.size(), 6u);
    EXPECT_EQ(fenOf(replayed.positions.back()), "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4");
}

// The notes beside the main line, in their order: comments (a ";" one and
// one over two lines too, blanks collapsed), NAGs and annotation signs as
// NAGs, and variations as their words with nested ones and comments inside.
TEST(PgnReader, KeepsTheNotesBesideTheMainLine) {
    const std::vector<GameRecord> games = readAll(
        "[Event \"notes\"]\n\n"
        "{A comment  before the first move} 1.e4 $1 e5!? (1... c5 2. Nf3 (2. c3 {and\n"
        "a comment over two lines}) d6) {after it} 2. Nf3 ; the rest of the line: 3. Bb5\n"
        "2... Nc6 !? 3. Bb5 a6?! {last [%clk 0:01:00]} 1-0\n");
    ASSERT_EQ(games.size(), 1u);
    const GameRecord& g = games[0];
    using K = MoveNote::Kind;
    const std::vector<std::vector<MoveNote>> expected = {
        {{K::Comment, "A comment before the first move"}},
        {{K::Nag, "$1"}},
        {{K::Nag, "$5"},
         {K::Variation, "1... c5 2. Nf3 ( 2. c3 { and a comment over two lines } ) d6"},
         {K::Comment, "after it"}},
        {{K::Comment, "the rest of the line: 3. Bb5"}},
        {{K::Nag, "$5"}},
        {},
        {{K::Nag, "$6"}, {K::Comment, "last [%clk 0:01:00]"}},
    };
    ASSERT_EQ(g.moves.size() + 1, expected.size());
    for (std::size_t ply = 0; ply < expected.size(); ++ply) {
        const std::vector<MoveNote>& notes = notesAt(g, ply);
        ASSERT_EQ(notes.size(), expected[ply].size()) << "ply " << ply;
        for (std::size_t k = 0; k < notes.size(); ++k) {
            EXPECT_EQ(notes[k].kind, expected[ply][k].kind) << "ply " << ply;
            EXPECT_EQ(notes[k].text, expected[ply][k].text) << "ply " << ply;
        }
    }
    EXPECT_TRUE(isBookComment(" Book "));
    EXPECT_TRUE(isBookComment("book [%clk 0:05:00]"));
    EXPECT_FALSE(isBookComment("a book move"));
    EXPECT_EQ(withoutCommands("good [%eval 0.25] [%clk 0:01:00]", "eval"), "good [%clk 0:01:00]");
}

// A game is named after the deepest position of the table it reaches, by
// position: a transposition takes the same name.
TEST(Openings, NamedAfterTheDeepestKnownPosition) {
    const auto named = [](const std::vector<std::string>& moves, OpeningName& out) {
        GameRecord record;
        record.moves = moves;
        record.moveLines.assign(moves.size(), 1);
        ReplayedGame game;
        EXPECT_TRUE(replayGame(record, game));
        return openingOf(game, out);
    };
    OpeningName opening, transposed;
    ASSERT_TRUE(named({"e4", "c5"}, opening));
    EXPECT_EQ(opening.eco, "B20");
    EXPECT_EQ(opening.name, "Sicilian defence");
    ASSERT_TRUE(named({"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6", "h4", "h5"}, opening));
    EXPECT_EQ(opening.eco, "B90");
    EXPECT_EQ(opening.name, "Sicilian: Najdorf");
    ASSERT_TRUE(named({"e4", "c5", "Nf3"}, opening));
    ASSERT_TRUE(named({"Nf3", "c5", "e4"}, transposed));
    EXPECT_EQ(transposed.eco, opening.eco);
    EXPECT_EQ(transposed.name, opening.name);
}

TEST(PgnReader, ABrokenRecordIsReportedAndTheNextOneRead) {
    // Eleven lines of 100000 bytes: a comment longer than kMaxNoteBytes, each line shorter than kMaxLineBytes.
    std::string longComment;
    for (int i = 0; i < 11; ++i) longComment += std::string(100000, 'y') + "\n";
    const std::string good = "[Event \"good\"]\n\n1. e4 e5 *\n\n";
    struct Broken {
        std::string text;
        const char* error;  // the start of the message
        int line;           // the line it names, counted in `text` (after the good game's 4 lines)
    };
    const Broken kBroken[] = {
        {"[Event \"illegal\"]\n\n1. e4 e5 2. Ke3 *\n\n", "the move Ke3 is not legal", 3},
        {"[Event \"broken]\n\n1. d4 *\n\n", "a broken tag", 1},
        {"[Event \"junk\"]\n\n1. e4 \x01\x02\xfe{ ( e5 *\n\n", "bytes that are not text", 3},
        {"[Event \"long\"]\n\n1. e4 " + std::string(kMaxLineBytes + 10, 'x') + " *\n\n", "a line longer", 3},
        {"[Event \"no result\"]\n\n1. e4 e5\n\n", "the game has no result", 4},
        {"[Event \"fen\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n\n", "its position", 1},
        {"[Event \"close\"]\n\n1. e4 ) e5 *\n\n", "a ')' closes no variation", 3},
        {"[Event \"note\"]\n\n1. e4 {\n" + longComment + "} e5 *\n\n", "a comment or variation longer", 14},
    };
    for (const Broken& b : kBroken) {
        const std::vector<GameRecord> games = readAll(good + b.text + good);
        ASSERT_EQ(games.size(), 3u) << b.error;
        std::vector<std::string> errors;
        for (GameRecord g : games) {
            ReplayedGame replayed;
            if (g.error.empty()) replayGame(g, replayed);
            errors.push_back(g.error);
            if (g.number == 2) {
                EXPECT_EQ(g.error.rfind(b.error, 0), 0u) << g.error;
                EXPECT_EQ(g.errorLine, 4 + b.line) << b.error;
            }
        }
        EXPECT_EQ(errors[0], "") << b.error;
        EXPECT_EQ(errors[2], "") << b.error;
        EXPECT_EQ(games[2].moves.size(), 2u) << b.error;
    }
    // A game cut off by the end of the input.
    const std::vector<GameRecord> cut = readAll(good + "[Event \"cut\"]\n\n1. e4 e5 2. N");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].error, "the input ends before the game's result");
}

// Chess960 games: the Variant tag makes the FEN a Chess960 one (X-FEN or
// Shredder-FEN), castling is read and written as O-O and O-O-O, and such a
// game without a FEN says so.
TEST(PgnReader, Chess960Games) {
    struct Case {
        const char* variant;
        const char* fen;
        std::vector<std::string> moves;
    };
    const Case kCases[] = {
        {"Chess960", "r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w KQkq - 0 1", {"O-O", "O-O-O", "Rfe1", "Kb8"}},
        {"Fischerandom", "r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w HAha - 0 1", {"O-O-O", "O-O", "Rde1", "Rfe8"}},
        // The king stays on g1 and the rook comes to f1.
        {"fischerandom", "k7/8/b7/8/8/5p1p/5P1P/6KR w K - 0 1", {"O-O", "Bxf1"}},
        {"Chess 960", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", {"g3", "g6", "Nd3", "Nd6"}},
    };
    initEngineTables();
    AnalysisLimits limits;
    limits.depth = 2;
    PositionSearcher searcher(limits);
    ASSERT_TRUE(searcher.ready());
    for (const Case& c : kCases) {
        GameRecord record;
        record.tags = {{"Variant", c.variant}, {"FEN", c.fen}};
        record.moves = c.moves;
        record.moveLines.assign(c.moves.size(), 1);
        ReplayedGame game;
        ASSERT_TRUE(replayGame(record, game)) << c.fen << ": " << record.error;
        ASSERT_EQ(game.moves.size(), c.moves.size());
        EXPECT_TRUE(game.positions[0].chess960);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            std::string san = sanOf(game.positions[i], game.moves[i]);
            if (san.back() == '+') san.pop_back();
            EXPECT_EQ(san, c.moves[i]) << c.fen;
        }
        const GameAnnotation a = annotateGame(game, searcher);
        ASSERT_EQ(a.positions.size(), c.moves.size() + 1);
        for (std::size_t i = 0; i < c.moves.size(); ++i)
            EXPECT_TRUE(isLegalHere(game.positions[i], a.positions[i].best));
    }
    // The same moves in a standard game are not legal.
    GameRecord standard;
    standard.tags = {{"FEN", kCases[0].fen}};
    standard.moves = {"O-O"};
    standard.moveLines = {3};
    ReplayedGame game;
    EXPECT_FALSE(replayGame(standard, game));
    EXPECT_EQ(standard.error, "the move O-O is not legal here");
    // A Chess960 game without its start position.
    GameRecord noFen;
    noFen.tags = {{"Variant", "Chess960"}};
    noFen.moves = {"e4"};
    noFen.moveLines = {4};
    noFen.firstLine = 2;
    EXPECT_FALSE(replayGame(noFen, game));
    EXPECT_EQ(noFen.error, "Chess960 game without a FEN");
    EXPECT_EQ(noFen.errorLine, 2);
}

// Why a game cannot be replayed, and a FEN with Chess960 castling replayed as Chess960 without a Variant tag.
TEST(PgnReader, SaysWhyAGameCannotBeReplayed) {
    struct Case {
        const char* fen;  // "" for the usual start
        std::vector<std::string> moves;
        const char* error;  // "" when it is replayed
    };
    const Case kCases[] = {
        // Knights on b1 and f3 both reach d2.
        {"", {"Nf3", "d5", "d4", "e6", "Nd2"}, "ambiguous move Nd2: it may be Nbd2 or Nfd2"},
        {"", {"Nf3", "d5", "d4", "e6", "Nfd2"}, ""},
        // Rooks on a1 and h1 both reach d1 (three queens on e4 are no harder).
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {"Kf2", "Kd7", "Rd1"}, "ambiguous move Rd1: it may be Rad1+ or Rhd1+"},
        {"8/8/1k6/8/7Q/8/K7/4Q2Q w - - 0 1", {"Qe4"}, "ambiguous move Qe4: it may be Qee4, Qh1e4 or Q4e4"},
        {"", {"e4", "e5", "Ke3"}, "the move Ke3 is not legal here"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", {}, "its position (FEN) is not legal: no game can reach it"},
        {"4k3/8/8/8/8/8/8/4K3 w KQkqX - 0 1", {}, "its position (FEN) is not legal: its castling field"},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", {}, "its position (FEN) is not legal: no side to move"},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", {}, "its position (FEN) is not legal: its placement is not eight ranks"},
        // Shredder-FEN names the rooks' files: a Chess960 position, whose castling puts the king on g1 and c8.
        {"r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w HAha - 0 1", {"O-O", "O-O-O", "Rfe1", "Rde8"}, ""},
    };
    initEngineTables();
    for (const Case& c : kCases) {
        GameRecord record;
        if (*c.fen) record.tags = {{"FEN", c.fen}};
        record.moves = c.moves;
        record.moveLines.assign(c.moves.size(), 7);
        record.firstLine = 3;
        ReplayedGame game;
        const bool replayed = replayGame(record, game);
        EXPECT_EQ(replayed, !*c.error) << c.fen << ": " << record.error;
        EXPECT_EQ(record.error.rfind(c.error, 0), 0u) << record.error;
        if (*c.error) {
            EXPECT_EQ(record.errorLine, c.moves.empty() ? 3 : 7) << record.error;
        }
    }
    EXPECT_TRUE(isChess960Fen("r2k3r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w HAha - 0 1"));
    EXPECT_TRUE(isChess960Fen("nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w Bb - 0 1"));
    EXPECT_FALSE(isChess960Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
    EXPECT_FALSE(isChess960Fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1"));
}

TEST(Marks, AccuracyAndCentipawnLoss) {
    const struct {
        double drop, accuracy;
    } kAccuracies[] = {{0.0, 100.0}, {0.05, 70.7107}, {0.10, 50.0}, {0.15, 35.3553}, {0.30, 12.5}, {1.0, 0.0977}};
    for (const auto& a : kAccuracies) EXPECT_NEAR(moveAccuracy(a.drop), a.accuracy, 1e-4) << a.drop;
    const struct {
        int before, after, loss;  // each score for its side to move
    } kLosses[] = {
        {30, -30, 0},               // kept
        {30, 40, 70},               // 0.30 for the mover, then 0.40 for the opponent
        {50, -80, 0},               // a gain
        {2500, 200, 1200},          // a won score counts as 1000
        {kMateScore - 3, 0, 1000},  // a mate given away
        {0, kMateScore - 1, 1000},  // a mate allowed
        {-1500, 1400, 0},           // lost before and after
    };
    for (const auto& l : kLosses) EXPECT_EQ(centipawnLoss(l.before, l.after), l.loss) << l.before << " " << l.after;
}

// A game's figures are written in its PGN tags and its first JSON Lines
// object and read back the same, player names with quotes and backslashes too.
TEST(Report, FiguresTravelInTheOutput) {
    initEngineTables();
    AnalysisLimits limits;
    limits.depth = 4;
    PositionSearcher searcher(limits);
    ASSERT_TRUE(searcher.ready());
    GameRecord record;
    record.number = 5;
    record.tags = {{"Event", "x"}, {"White", "O\"Brien, \\ Pat"}, {"Black", "Bob"}, {"Annotator", "someone"}};
    record.moves = {"e4", "e5", "Nf3", "Qh4", "Nxh4"};
    record.moveLines.assign(record.moves.size(), 1);
    ReplayedGame game;
    ASSERT_TRUE(replayGame(record, game));
    const GameAnnotation analysis = annotateGame(game, searcher);
    const GameFigures figures = figuresOf(record, game, analysis);
    ASSERT_TRUE(figures.present);
    EXPECT_EQ(figures.sides[White].player, "O\"Brien, \\ Pat");
    EXPECT_EQ(figures.sides[White].moves, 3);
    EXPECT_EQ(figures.sides[Black].moves, 2);
    EXPECT_EQ(figures.sides[Black].marks[int(Mark::Blunder)], 1);
    EXPECT_LT(figures.sides[Black].accuracyTenths, figures.sides[White].accuracyTenths);

    const GameRecord tagged = withOutputTags(record, figures, "Torvo Chess, alphabeta search, depth 4");
    const std::string pgn = pgnText(tagged, game, analysis);
    EXPECT_NE(pgn.find("[Annotator \"Torvo Chess, alphabeta search, depth 4\"]\n"), std::string::npos) << pgn;
    EXPECT_EQ(pgn.find("someone"), std::string::npos) << pgn;
    const std::string jsonl = jsonlText(record, game, analysis);
    EXPECT_NE(jsonl.find(",\"tags\":{\"Event\":\"x\",\"White\":\"O\\\"Brien, \\\\ Pat\",\"Black\":\"Bob\","
                         "\"Annotator\":\"someone\"}"),
              std::string::npos)
        << jsonl;
    const std::pair<OutputFormat, const std::string*> kOutputs[] = {{OutputFormat::Pgn, &pgn},
                                                                    {OutputFormat::Jsonl, &jsonl}};
    for (const auto& [format, output] : kOutputs) {
        const std::string& text = *output;
        const GameFigures back = readGameFigures(format, text);
        ASSERT_TRUE(back.present) << text;
        for (int side = 0; side < 2; ++side) EXPECT_TRUE(back.sides[side] == figures.sides[side]) << text;
    }
    // An EPD line has no players: no figures.
    GameRecord epd;
    epd.epd = true;
    epd.fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
    ReplayedGame position;
    ASSERT_TRUE(replayGame(epd, position));
    const GameAnnotation one = annotateGame(position, searcher);
    EXPECT_FALSE(readGameFigures(OutputFormat::Pgn,
                                 pgnText(withOutputTags(epd, figuresOf(epd, position, one), "T"), position, one))
                     .present);
    EXPECT_FALSE(readGameFigures(OutputFormat::Jsonl, jsonlText(epd, position, one)).present);
}

TEST(Report, FiguresTextReadBack) {
    PlayerFigures f;
    f.moves = 34;
    f.accuracyTenths = 913;
    f.lossTenths = 1000;
    f.marks[int(Mark::Blunder)] = 1;
    f.marks[int(Mark::Inaccuracy)] = 12;
    EXPECT_EQ(figuresText(f), "34 moves, accuracy 91.3%, average loss 100.0 cp, 1 ??, 0 ?, 12 ?!");
    PlayerFigures back;
    ASSERT_TRUE(readFiguresText(figuresText(f), back));
    back.player = f.player;
    EXPECT_TRUE(back == f);
    for (const char* broken : {"", "34 moves", "34 moves, accuracy 91%, average loss 100.0 cp, 1 ??, 0 ?, 12 ?!",
                               "34 moves, accuracy 91.3%, average loss 100.0 cp, 1 ??, 0 ?, 12 ?! and more"})
        EXPECT_FALSE(readFiguresText(broken, back)) << broken;
}

// The totals per player: games, moves, accuracy and loss weighted by the moves,
// the marks added; sorted by name, whatever the order the games came in.
TEST(Report, TotalsPerPlayer) {
    auto side = [](const char* player, int moves, int accuracy, int loss, int blunders, int mistakes,
                   int inaccuracies) {
        PlayerFigures f;
        f.player = player;
        f.moves = moves;
        f.accuracyTenths = accuracy;
        f.lossTenths = loss;
        f.marks[int(Mark::Blunder)] = blunders;
        f.marks[int(Mark::Mistake)] = mistakes;
        f.marks[int(Mark::Inaccuracy)] = inaccuracies;
        return f;
    };
    GameFigures games[3];
    games[0].sides[White] = side("Zed", 30, 900, 200, 0, 1, 2);
    games[0].sides[Black] = side("Anna Maria", 30, 700, 500, 1, 0, 0);
    games[1].sides[White] = side("Anna Maria", 10, 1000, 0, 0, 0, 0);
    games[1].sides[Black] = side("Zed", 10, 601, 301, 0, 0, 1);  // (27000 + 6010 + 500) / 41 = 817.3
    games[2].sides[White] = side("?", 0, 0, 0, 0, 0, 0);         // no move, no name
    games[2].sides[Black] = side("Zed", 1, 500, 900, 1, 0, 0);
    GameFigures unnamed;  // a game between two players without names: one game of "?"
    unnamed.sides[White] = side("?", 2, 1000, 0, 0, 0, 0);
    unnamed.sides[Black] = side("?", 2, 800, 50, 0, 0, 1);
    const std::string expected =
        "torvo analyse: 4 games, 3 players\n"
        "\n"
        "Player      Games  Moves  Accuracy     ACPL   ??    ?   ?!\n"
        "?               2      4      90.0      2.5    0    0    1\n"
        "Anna Maria      2     40      77.5     37.5    1    0    0\n"
        "Zed             3     41      81.7     24.2    1    1    3\n";
    for (const int order : {0, 1}) {
        PlayerReport report;
        for (int i = 0; i < 3; ++i) {
            GameFigures g = games[order ? 2 - i : i];
            g.present = true;
            report.add(g);
        }
        report.add(GameFigures{});  // an EPD line
        unnamed.present = true;
        report.add(unnamed);
        EXPECT_EQ(report.text(), expected);
    }
}

TEST(Marks, ScaleAndLimits) {
    EXPECT_DOUBLE_EQ(expectedScore(0), 0.5);
    EXPECT_NEAR(expectedScore(100), 0.591, 0.001);
    EXPECT_NEAR(expectedScore(-300), 1 - expectedScore(300), 1e-12);
    EXPECT_EQ(expectedScore(kMateScore - 5), 1.0);
    EXPECT_EQ(expectedScore(-kMateScore), 0.0);
    const struct {
        double drop;
        Mark mark;
    } kDrops[] = {{0.0, Mark::None},     {0.0499, Mark::None},    {0.05, Mark::Inaccuracy}, {0.0999, Mark::Inaccuracy},
                  {0.10, Mark::Mistake}, {0.1499, Mark::Mistake}, {0.15, Mark::Blunder},    {1.0, Mark::Blunder}};
    for (const auto& d : kDrops) EXPECT_EQ(markOf(d.drop), d.mark) << d.drop;
    EXPECT_EQ(markNag(Mark::Inaccuracy), 6);
    EXPECT_EQ(markNag(Mark::Mistake), 2);
    EXPECT_EQ(markNag(Mark::Blunder), 4);
}

TEST(Marks, MateDistanceInMovesAsUciGivesIt) {
    const struct {
        int score, moves;
    } kMates[] = {{kMateScore - 1, 1},
                  {kMateScore - 3, 2},
                  {kMateScore - 4, 2},
                  {-(kMateScore - 2), -1},
                  {-(kMateScore - 4), -2},
                  {-kMateScore, 0},
                  {500, 0}};
    for (const auto& m : kMates) EXPECT_EQ(mateMoves(m.score), m.moves) << m.score;
}

// The move the search chose drops nothing, whatever the scores say; a drop
// below zero counts as none.
TEST(Marks, JudgedMoves) {
    initEngineTables();
    GameRecord record;
    record.moves = {"e4", "e5", "Qh5"};
    record.moveLines = {1, 1, 1};
    ReplayedGame game;
    ASSERT_TRUE(replayGame(record, game));
    GameAnnotation a;
    a.positions.resize(4);
    const int scores[4] = {30, -200, 100, 150};  // each for its side to move
    for (int i = 0; i < 4; ++i) a.positions[std::size_t(i)].score = scores[i];
    a.positions[0].best = game.moves[0];  // e4 was the search's move: no drop
    judgeMoves(game, a);
    EXPECT_EQ(a.drops[0], 0.0);
    EXPECT_EQ(a.marks[0], Mark::None);
    EXPECT_EQ(a.drops[1], 0.0);  // -200 for Black, then -100 for Black: a gain
    EXPECT_NEAR(a.drops[2], expectedScore(100) - expectedScore(-150), 1e-12);
    EXPECT_EQ(a.marks[2], Mark::Blunder);
    EXPECT_EQ(a.sides[White].moves, 2);
    EXPECT_EQ(a.sides[White].marks[int(Mark::Blunder)], 1);
    EXPECT_EQ(a.sides[Black].moves, 1);
}

// Games with mistakes no player would miss: the marks go on them and only
// on them, and the better move shown is the one a strong player names.
TEST(Annotate, MarksTheKnownMistakes) {
    initEngineTables();
    AnalysisLimits limits;
    limits.depth = 6;
    PositionSearcher searcher(limits);
    ASSERT_TRUE(searcher.ready());
    struct KnownGame {
        std::vector<std::string> moves;
        int blunders[2];        // plies of the blunders
        const char* better[2];  // the better move at each
    };
    const KnownGame kGames[] = {
        // 2... Qh4 leaves the queen to the knight.
        {{"e4", "e5", "Nf3", "Qh4", "Nxh4", "Nc6"}, {3, -1}, {"", ""}},
        // 3... Nf6 allows mate, 4. Nf3 misses it (and hangs the queen).
        {{"e4", "e5", "Bc4", "Nc6", "Qh5", "Nf6", "Nf3", "Nxh5"}, {5, 6}, {"", "h5f7"}},
    };
    for (const KnownGame& k : kGames) {
        GameRecord record;
        record.moves = k.moves;
        record.moveLines.assign(k.moves.size(), 1);
        ReplayedGame game;
        ASSERT_TRUE(replayGame(record, game));
        const GameAnnotation a = annotateGame(game, searcher);
        ASSERT_EQ(a.positions.size(), k.moves.size() + 1);
        for (std::size_t ply = 0; ply < k.moves.size(); ++ply) {
            const bool blunder = int(ply) == k.blunders[0] || int(ply) == k.blunders[1];
            if (blunder) {
                EXPECT_EQ(a.marks[ply], Mark::Blunder) << k.moves[ply] << " at ply " << ply;
                EXPECT_NE(a.positions[ply].best, game.moves[ply]);
            } else {
                EXPECT_TRUE(a.marks[ply] == Mark::None || a.marks[ply] == Mark::Inaccuracy)
                    << k.moves[ply] << " at ply " << ply;
            }
        }
        for (int i = 0; i < 2; ++i)
            if (*k.better[i]) {
                EXPECT_EQ(coordinateOf(a.positions[std::size_t(k.blunders[i])].best), k.better[i]);
            }
    }
}

}  // namespace
