// The position record as FEN import fills it: fields, counters, error
// messages, the en passant rule, the built-in positions and the Polyglot keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/decimal.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/game/usermove.h"
#include "movegen/makemove.h"
#include "tests/fixtures.h"

namespace {

class PositionFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
};

class FenImport : public PositionFixture {};
class BuiltinPositions : public PositionFixture {};
class PolyglotKeys : public PositionFixture {};

// Parses text into the position and returns everything it printed.
std::string importOutput(const char* text, bool* ok = nullptr) {
    testing::internal::CaptureStdout();
    bool result = setPosition(text);
    std::string out = testing::internal::GetCapturedStdout();
    if (ok) *ok = result;
    return out;
}

int countSquares(Bitboard b) {
    int n = 0;
    for (; b; b &= b - 1) ++n;
    return n;
}

// Checks that the derived fields of the tests' position agree with its pieces.
void expectConsistent(const char* what) {
    SCOPED_TRACE(what);
    const Position& p = pos;
    EXPECT_EQ(0u, p.pieces[0][White] & p.pieces[0][Black]) << "colours share a square";
    for (int c = White; c <= Black; ++c) {
        Bitboard all = 0;
        int material = 0;
        for (int piece = Pawn; piece <= King; ++piece) {
            EXPECT_EQ(0u, all & p.pieces[piece][c]) << "two piece rows share a square";
            all |= p.pieces[piece][c];
            if (piece != King) material += countSquares(p.pieces[piece][c]) * pieceValue[piece];
        }
        EXPECT_EQ(all, p.pieces[0][c]) << "row 0 of colour " << c;
        EXPECT_EQ(material, p.material[c]) << "material of colour " << c;
        ASSERT_EQ(1, countSquares(p.pieces[King][c])) << "kings of colour " << c;
        EXPECT_EQ(squareBit[p.kingSquare[c]], p.pieces[King][c]) << "king square of colour " << c;
    }
    EXPECT_EQ(computeKey(p), p.key);
    EXPECT_EQ(squareAttacked(p, p.kingSquare[p.side], p.side ^ 1, occupancy(pos)), bool(p.inCheck));
}

// ---------------------------------------------------------------------------
// The start position and the counters.

TEST_F(FenImport, StartPositionFillsEveryField) {
    ASSERT_TRUE(setBuiltinPosition(0));
    const Position& p = pos;
    EXPECT_EQ(White, p.side);
    EXPECT_EQ(15, p.castling);
    EXPECT_EQ(64, p.epSquare);
    EXPECT_EQ(0, p.fifty);
    EXPECT_EQ(1, p.moveNumber);
    EXPECT_EQ(0, p.movesMade);
    EXPECT_FALSE(p.inCheck);
    EXPECT_EQ(4800, p.material[White]);
    EXPECT_EQ(4800, p.material[Black]);
    EXPECT_EQ(4, p.kingSquare[White]);
    EXPECT_EQ(60, p.kingSquare[Black]);

    struct Row {
        int piece;
        Bitboard white;
    };
    const Row rows[] = {
        {0, 0xFFFFULL},  {Pawn, 0xFF00ULL}, {Knight, 0x42ULL}, {Bishop, 0x24ULL},
        {Rook, 0x81ULL}, {Queen, 0x08ULL},  {King, 0x10ULL},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.piece);
        EXPECT_EQ(r.white, p.pieces[r.piece][White]);
        // Black's pieces are White's with the ranks reversed (queens and kings keep their files).
        Bitboard black = 0;
        for (int rank = 0; rank < 8; ++rank) black |= ((r.white >> (8 * rank)) & 0xFF) << (8 * (7 - rank));
        EXPECT_EQ(black, p.pieces[r.piece][Black]);
    }
    expectConsistent("start position");
}

TEST_F(FenImport, CountersAndTheirDefaults) {
    struct Case {
        const char* fen;
        int fifty;
        int moveNumber;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 1},
        {"r2qk2r/5pbp/p1np4/1p1Npb2/8/N1P5/PP3PPP/R2QKB1R w KQkq - 1 14", 1, 14},
        {"r1b2rk1/1pq1bppp/p1nppn2/8/3NP3/1BN1B3/PPP1QPPP/2KR3R w - - 6 11", 6, 11},
        // No counters at all (built-in entry 43).
        {"3k4/8/8/8/8/8/4P3/4K3 w - -", 0, 1},
        // Only the half-move clock.
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 7", 7, 1},
        // An unreadable half-move clock hides the full-move number behind it.
        {"3k4/8/8/8/8/8/4P3/4K3 w - - x 30", 0, 1},
        {"3k4/8/8/8/8/8/4P3/4K3 b - - 12 40", 12, 40},
        // The leading number of a field, with its sign.
        {"3k4/8/8/8/8/8/4P3/4K3 b - - 12abc +40x", 12, 40},
        // Beyond their ranges the counters are held at the ends, however many
        // digits they have, so that moves can never make them overflow.
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 2147483647 2147483647", 100, 1000000},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 99999999999 99999999999", 100, 1000000},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 000000000000000000000000042 0000000000000000000000000007", 42, 7},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 100 1000000", 100, 1000000},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - 101 1000001", 100, 1000000},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - -1 -5", 0, 1},
        {"3k4/8/8/8/8/8/4P3/4K3 w - - -99999999999999999999 0", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        EXPECT_EQ(c.fifty, pos.fifty);
        EXPECT_EQ(c.moveNumber, pos.moveNumber);
        EXPECT_EQ(0, pos.movesMade);
    }
}

TEST_F(FenImport, SideToMoveAndCheckFlag) {
    struct Case {
        const char* fen;
        int side;
        bool inCheck;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", White, false},     {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", Black, false},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", White, true},     {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", Black, true},
        {"4k3/8/8/8/8/8/5n2/4K3 w - - 0 1", White, false},   {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", White, true},
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1", White, false}, {"4k3/8/8/8/1b6/8/8/4K3 w - - 0 1", White, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        EXPECT_EQ(c.side, pos.side);
        EXPECT_EQ(c.inCheck, bool(pos.inCheck));
        expectConsistent(c.fen);
    }
}

TEST_F(FenImport, CastlingField) {
    struct Case {
        const char* field;
        int castling;
    };
    const Case cases[] = {
        {"KQkq", 15}, {"qkQK", 15}, {"K", 1},   {"Q", 2}, {"k", 4},    {"q", 8},
        {"Kq", 9},    {"KK", 1},    {"kKk", 5}, {"-", 0}, {"-xyz", 0}, {"-KQk", 0},
    };
    for (const Case& c : cases) {
        std::string fen = std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.field + " - 0 1";
        SCOPED_TRACE(fen);
        bool ok = false;
        EXPECT_EQ("", importOutput(fen.c_str(), &ok));
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.castling, pos.castling);
        EXPECT_EQ(computeKey(pos), pos.key);
    }
}

// A right is kept only while its king and its rook stand on their home squares.
TEST_F(FenImport, CastlingRightsNeedKingAndRookAtHome) {
    struct Case {
        const char* fen;
        int castling;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0},
        {"4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 1},
        {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", 2},
        {"4k2r/8/8/8/8/8/8/4K3 b KQkq - 0 1", 4},
        {"r3k3/8/8/8/8/8/8/4K3 b KQkq - 0 1", 8},
        // The king away from e1 or e8 takes both rights of its side.
        {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 12},
        {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 3},
        // A rook of the wrong colour, or another piece, on the corner.
        {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", 0},
        {"n3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7},
        // Rights that are not claimed are not invented.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        bool ok = false;
        EXPECT_EQ("", importOutput(c.fen, &ok));
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.castling, pos.castling);
        expectConsistent(c.fen);
    }
}

constexpr const char* kIllegalPosition = "Error al importar posicion: posicion ilegal.\n";

// Positions no game can reach are refused, with the position left as it was.
TEST_F(FenImport, PositionsThatAreNotChessAreRefused) {
    const char* cases[] = {
        // Kings: none, one missing, two of a colour.
        "8/8/8/8/8/8/8/R7 w - - 0 1",
        "8/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/8 b - - 0 1",
        "4k3/8/8/8/8/8/8/K6K w - - 0 1",
        "k6k/8/8/8/8/8/8/4K3 b - - 0 1",
        // Pawns on the first or last rank, of either colour.
        "3Pk3/8/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
        "4k2p/8/8/8/8/8/8/4K3 b - - 0 1",
        "4k3/8/8/8/8/8/8/4K2P b - - 0 1",
        // The side not to move in check: its king could be taken.
        "4k3/8/3N4/8/8/8/8/K7 w - - 0 1",
        "4k3/3P4/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/r3K3 b - - 0 1",
        "7k/8/5Q2/8/8/8/8/K7 w - - 0 1",
        "4k3/8/8/8/8/8/8/3qK3 b - - 0 1",
        // Kings side by side.
        "8/8/8/8/8/8/8/kK6 w - - 0 1",
        // More than 8 pawns or 16 men of a side: sixteen pawns each, nine of White's or
        // Black's, 17 White men with 8 pawns, 17 Black men with 7.
        "rnbqkbnr/pppppppp/pppppppp/8/8/PPPPPPPP/PPPPPPPP/RNBQKBNR w - - 0 1",
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",
        "4k3/pppppppp/7p/8/8/8/8/4K3 b - - 0 1",
        "4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1",
        "rnbqkbnr/ppppppp1/nn6/8/8/8/8/4K3 b - - 0 1",
    };
    for (const char* fen : cases) {
        SCOPED_TRACE(fen);
        ASSERT_TRUE(setBuiltinPosition(1));
        const Position before = pos;
        bool ok = true;
        EXPECT_EQ(kIllegalPosition, importOutput(fen, &ok));
        EXPECT_FALSE(ok);
        EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos)) << "the position changed";
    }
}

// Whatever chess allows is accepted, down to bare kings, and so is a field
// error reported before the position is looked at as a whole.
TEST_F(FenImport, LegalPositionsAreAccepted) {
    const char* accepted[] = {
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "K7/8/8/8/8/8/8/7k b - - 0 1",
        // The side to move in check, even double check, is an ordinary position.
        "4k3/8/8/8/8/5n2/8/r3K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/3QK3 b - - 0 1",
        // Pawns on the second and seventh ranks, promotions waiting.
        "3k4/PP5P/8/8/8/8/pp5p/3K4 w - - 0 1",
        // Kings side by side cannot be, but kings two files apart can.
        "8/8/8/8/8/8/8/k1K5 w - - 0 1",
        // Nine queens (all eight pawns promoted), and sixteen men of a side with eight
        // pawns: only the counts are compared, not the promotions they would need.
        "6nk/6pp/8/8/8/QQQ5/QQQ5/QQQ1K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/QQQQKQQQ b - - 0 1",
    };
    for (const char* fen : accepted) {
        SCOPED_TRACE(fen);
        bool ok = false;
        EXPECT_EQ("", importOutput(fen, &ok));
        EXPECT_TRUE(ok);
        expectConsistent(fen);
    }
    // The field's own message comes first.
    bool ok = true;
    EXPECT_EQ("Error al importar posicion: mal definido el turno de juego.\n",
              importOutput("8/8/8/8/8/8/8/8 x - - 0 1", &ok));
    EXPECT_FALSE(ok);
}

// ---------------------------------------------------------------------------
// Placement text.

TEST_F(FenImport, PlacementTextThatIsAccepted) {
    struct Case {
        const char* fen;
        int whiteKing, blackKing;
        Bitboard occupied;
    };
    const Case cases[] = {
        // A trailing "/" after the 64th square is never looked at.
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", 4, 60, 0x1000000000000010ULL},
        // Every square written as its own "1": 71 characters, the longest placement.
        {"k1111111/11111111/11111111/11111111/11111111/11111111/11111111/1111111K w - - 0 1", 7, 56,
         0x0100000000000080ULL},
        // Digits and letters mixed inside one rank.
        {"1k1n2b1/8/8/8/8/8/8/R1K4R w - - 0 1", 2, 57, 0x4A00000000000085ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        bool ok = false;
        EXPECT_EQ("", importOutput(c.fen, &ok));
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.whiteKing, pos.kingSquare[White]);
        EXPECT_EQ(c.blackKing, pos.kingSquare[Black]);
        EXPECT_EQ(c.occupied, occupancy(pos));
        expectConsistent(c.fen);
    }
}

constexpr const char* kBadPlacement = "Error al importar posicion: caracter no valido en posicion de piezas.\n";
constexpr const char* kNotEightRanks = "Error al importar posicion: no hay ocho filas.\n";
constexpr const char* kBadColour = "Error al importar posicion: mal definido el turno de juego.\n";
constexpr const char* kBadCastling = "Error al importar posicion: error en los permisos de enroque.\n";
constexpr const char* kBadEnPassant = "Error al importar posicion: error en casilla en-passant.\n";

struct ErrorCase {
    const char* fen;
    const char* message;
};

void expectErrors(const ErrorCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].fen);
        bool ok = true;
        EXPECT_EQ(cases[i].message, importOutput(cases[i].fen, &ok));
        EXPECT_FALSE(ok);
    }
}

TEST_F(FenImport, PlacementErrors) {
    const ErrorCase cases[] = {
        {"", kBadPlacement},
        {"   ", kBadPlacement},
        // Seven ranks run out of text before the 64th square.
        {"8/8/8/8/8/8/8 w - - 0 1", kBadPlacement},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", kBadPlacement},
        // Sixty-four squares without separators.
        {"88888888 w - - 0 1", kNotEightRanks},
        // A rank of nine squares.
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        {"rnbqkbnr/pppppppp/44p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        {"rnbqkbnr/pppppppp/72/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        // A "/" after fewer than eight squares.
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        {"rnbqkbnr/pppppppp/8/7/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        {"rnbqkbnr//pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kNotEightRanks},
        // Characters that are neither digits 1-8, piece letters nor "/".
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", kBadPlacement},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kBadPlacement},
        {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kBadPlacement},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN- w KQkq - 0 1", kBadPlacement},
        // 72 characters: longer than 64 squares and 7 separators can be written.
        {"k1111111/11111111/11111111/11111111/11111111/11111111/11111111/1111111K/ w - - 0 1", kBadPlacement},
    };
    expectErrors(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(FenImport, FieldErrors) {
    const ErrorCase cases[] = {
        // Missing fields: the message of the first missing one.
        {"4k3/8/8/8/8/8/8/4K3", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 w", kBadCastling},
        {"4k3/8/8/8/8/8/8/4K3 w -", kBadEnPassant},
        // Colour to move.
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 - - - 0 1", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 ww - - 0 1", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", kBadColour},
        {"4k3/8/8/8/8/8/8/4K3 bw - - 0 1", kBadColour},
        // Castling rights.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkx - 0 1", kBadCastling},
        {"r3k2r/8/8/8/8/8/8/R3K2R w A - 0 1", kBadCastling},
        {"r3k2r/8/8/8/8/8/8/R3K2R w K- - 0 1", kBadCastling},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", kBadCastling},
        // En passant square.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d9 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d0 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - D6 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - 6d 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6d 0 1", kBadEnPassant},
    };
    expectErrors(cases, sizeof cases / sizeof cases[0]);
}

// Each text field has a longest length (colour 1, castling 4, en passant 2); a longer
// field fails with its own message even when it begins with "-".
TEST_F(FenImport, OverlongFieldsFailEvenAfterADash) {
    const ErrorCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w -abcd - 0 1", kBadCastling},
        {"r3k2r/8/8/8/8/8/8/R3K2R w ----- - 0 1", kBadCastling},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -d6 0 1", kBadEnPassant},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - --- 0 1", kBadEnPassant},
    };
    expectErrors(cases, sizeof cases / sizeof cases[0]);
}

// A failed parse leaves the position exactly as it was.
TEST_F(FenImport, ErrorsLeaveThePositionAsItWas) {
    ASSERT_TRUE(setBuiltinPosition(5));
    Position before;
    std::memcpy(&before, &pos, sizeof pos);
    for (const char* fen : {"", "8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K3 w X - 0 1",
                            "4k3/8/8/8/8/8/8/4K3 w - z9 0 1"}) {
        SCOPED_TRACE(fen);
        Position parsed = before;
        EXPECT_NE(FenError::None, parseFen(fen, parsed));
        EXPECT_EQ(0, std::memcmp(&before, &parsed, sizeof parsed));
        EXPECT_FALSE(importOutput(fen).empty());
        EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos));
    }
}

// ---------------------------------------------------------------------------
// The en passant square is kept only when the side to move can take.

TEST_F(FenImport, EnPassantSquareIsKeptOnlyWhenACaptureIsPossible) {
    struct Case {
        const char* fen;
        int epSquare;
    };
    const Case cases[] = {
        // White pawn e5 beside the Black pawn that just reached d5.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 43},
        {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6 0 1", 43},
        // No White pawn beside d5.
        {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", 64},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - d6 0 1", 64},
        {"4k3/8/8/3p1P2/8/8/8/4K3 w - d6 0 1", 64},
        // The pawn beside is Black's own.
        {"4k3/8/8/3pp3/8/8/8/4K3 w - d6 0 1", 64},
        // A neighbour beyond the board edge does not count: h4 is not beside a5.
        {"4k3/8/8/p7/7P/8/8/4K3 w - a6 0 1", 64},
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", 40},
        {"4k3/8/8/6Pp/8/8/8/4K3 w - h6 0 1", 47},
        // Black to move: a Black pawn beside the White pawn on d4.
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", 19},
        {"4k3/8/8/8/2pP4/8/8/4K3 b - d3 0 1", 19},
        {"4k3/8/8/8/3P4/8/8/4K3 b - d3 0 1", 64},
        {"4k3/8/8/8/P7/7p/8/4K3 b - a3 0 1", 64},
        // A square on the wrong rank for the side to move.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", 64},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d6 0 1", 64},
        {"4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1", 64},
        {"4k3/8/8/8/8/2P5/8/4K3 w - d4 0 1", 64},
        {"4k3/8/8/8/8/2p5/8/4K3 b - d2 0 1", 64},
        {"4k3/8/2p5/8/8/8/8/4K3 b - d7 0 1", 64},
        // Squares whose neighbouring rank is off the board.
        {"4k3/8/8/8/8/8/8/4K3 w - a1 0 1", 64},
        // No pawn stands in front of the square: no double step left it.
        {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", 64},
        {"4k3/8/8/8/4p3/8/8/4K3 b - d3 0 1", 64},
        // The square, or the one the pawn came from, is not empty.
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", 64},
        {"4k3/3b4/8/3pP3/8/8/8/4K3 w - d6 0 1", 64},
        {"4k3/8/8/8/3Pp3/3N4/8/4K3 b - d3 0 1", 64},
        {"4k3/8/8/8/3Pp3/8/3B4/4K3 b - d3 0 1", 64},
        {"4k3/8/8/8/8/8/8/4K3 b - h8 0 1", 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        bool ok = false;
        EXPECT_EQ("", importOutput(c.fen, &ok));
        ASSERT_TRUE(ok);
        EXPECT_EQ(c.epSquare, pos.epSquare);
        expectConsistent(c.fen);
    }
}

TEST_F(FenImport, KeptEnPassantSquareAddsTheFileKey) {
    ASSERT_TRUE(setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"));
    HashKey without = pos.key;
    ASSERT_TRUE(setPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
    // Random64[775], the Polyglot key of the d-file.
    EXPECT_EQ(0x1c99ded33cb890a1ULL, without ^ pos.key);
}

// ---------------------------------------------------------------------------
// The built-in positions.

const char* const kBuiltinTexts[44] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 25",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2qk2r/5pbp/p1np4/1p1Npb2/8/N1P5/PP3PPP/R2QKB1R w KQkq - 1 14",
    "r1b2rk1/1pq1bppp/p1nppn2/8/3NP3/1BN1B3/PPP1QPPP/2KR3R w - - 6 11",
    "r3k2r/p1qbnppp/1pn1p3/2ppP3/P2P4/2PB1N2/2P2PPP/R1BQ1RK1 b kq - 5 11",
    "r1b2rk1/2q1bppp/p2p1n2/npp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 b - - 2 12",
    "r1bqrnk1/pp2bppp/2p2n2/3p2B1/3P4/2NBPN2/PPQ2PPP/R4RK1 w - - 5 11",
    "rnbq1rk1/pp2ppbp/6p1/8/3PP3/5N2/P3BPPP/1RBQK2R b K - 0 10",
    "2rq1rk1/p2nbppp/bpp1p3/3p4/2PPP3/1PB3P1/P2N1PBP/R2Q1RK1 b - e3 0 13",
    "r1bqnrk1/ppp1npbp/3p2p1/3Pp3/2P1P3/2N1B3/PP2BPPP/R2QNRK1 b - - 4 10",
    "r1bq1rk1/ppp1npbp/2np2p1/4p3/2P5/2NPP1P1/PP2NPBP/R1BQ1RK1 b - - 0 8",
    "rnb1kb1r/1p3ppp/p2ppn2/6B1/3NPP2/q1N5/P1PQ2PP/1R2KB1R w Kkq - 5 10",
    "r2qkb1r/pp1n1ppp/2p2n2/3pp2b/4P3/3P1NPP/PPPN1PB1/R1BQ1RK1 b kq e3 0 8",
    "r2q1rk1/ppp1bppp/1nn1b3/4p3/1P6/P1NP1NP1/4PPBP/R1BQ1RK1 b - b3 0 10",
    "rnbq1rk1/p3ppbp/1p1p1np1/2p5/3P1B2/2P1PN1P/PP2BPP1/RN1QK2R w KQ - 0 8",
    "r1b1qrk1/ppp1p1bp/n2p1np1/3P1p2/2P5/2N2NP1/PP2PPBP/1RBQ1RK1 b - - 2 9",
    "rnbq1rk1/1p2ppbp/2pp1np1/p7/P2PP3/2N2N1P/1PP1BPP1/R1BQ1RK1 b - - 0 8",
    "2kr3r/ppqn1pp1/2pbp2p/7P/3PQ3/5NP1/PPPB1P2/2KR3R w - - 3 16",
    "r3kb1r/pp2pppp/1nnqb3/8/3p4/NBP2N2/PP3PPP/R1BQ1RK1 b kq - 4 10",
    "r2qk2r/5pbp/p1npb3/3Np2Q/2B1Pp2/N7/PP3PPP/R4RK1 b kq - 1 15",
    "r1bqk2r/4bpp1/p2ppn1p/1p6/3BPP2/2N5/PPPQ2PP/2KR1B1R w kq b6 0 12",
    "r1b1k2r/1pq3pp/p1nbpn2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w kq - 0 13",
    "rn1q1rk1/pp3ppp/3b4/3p4/3P2b1/2PB1N2/P4PPP/1RBQ1RK1 b - - 2 12",
    "r1b1kb1r/ppp2ppp/2p5/4Pn2/8/2N2N2/PPP2PPP/R1B2RK1 w - - 5 10",
    "r2qrbk1/1b1n1p1p/p2p1np1/1p1Pp3/P1p1P3/2P2NNP/1PB2PP1/R1BQR1K1 w - - 0 17",
    "r2q1rk1/pp1n1ppp/2p1pnb1/8/PbBPP3/2N2N2/1P2QPPP/R1B2RK1 w - - 1 11",
    "r1bq1rk1/1p2bppp/p1n1pn2/8/P1BP4/2N2N2/1P2QPPP/R1BR2K1 b - - 2 11",
    "r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/2KR1B1R b - - 2 10",
    "rnbq1rk1/2pnppbp/p5p1/1p2P3/3P4/1QN2N2/PP3PPP/R1B1KB1R w KQ - 1 10",
    "rnb2rk1/ppp1qppp/3p1n2/3Pp3/2P1P3/5NP1/PP1N1PBP/R2Q1RK1 w - - 1 11",
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 1 11",
    "r3qrk1/1ppb1pbn/n2p2pp/p2Pp3/2P1P2B/P1N5/1P1NBPPP/R2Q1RK1 w - - 1 13",
    "8/pppr1kp1/2p4p/8/8/5P2/PPP1RKPP/8 w - - 0 40",
    "8/1pk3pp/p7/3p1p2/8/3KP1P1/PP3P1P/8 w - - 0 50",
    "2q5/8/6Q1/8/1P3k2/8/1K6/8 w - - 0 50",
    "8/4k3/r4pp1/pR6/P4KP1/5P2/8/8 w - - 0 50",
    "8/p1p1k3/1p1p2p1/3Pq2p/2P1P3/1P3QPK/P7/8 w - - 0 50",
    "8/p3ppk1/1p4pp/3nN3/6PP/1P3P2/P3PK2/8 w - - 0 50",
    "7k/pp4pp/2n5/8/8/P7/1P4PP/2K1B3 w - - 0 50",
    "8/8/p4Bp1/1pPb2P1/1P2kp2/P7/5K2/8 w - - 0 50",
    "8/4k3/p1B4p/2K5/1P4bP/8/8/8 w - - 0 50",
    "3R4/1p6/2b5/2P1k2p/p3p2P/P6r/1P2KB2/8 w - - 0 50",
    "3k4/8/8/8/8/8/4P3/4K3 w - -",
};

TEST_F(BuiltinPositions, TheListHoldsTheFortyFourTexts) {
    ASSERT_EQ(44, kBuiltinPositionCount);
    for (int i = 0; i < 44; ++i) EXPECT_STREQ(kBuiltinTexts[i], builtinPositions[i]) << "entry " << i;
}

TEST_F(BuiltinPositions, EveryEntryImportsSilentlyAndConsistently) {
    for (int i = 0; i < 44; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        testing::internal::CaptureStdout();
        bool ok = setBuiltinPosition(i);
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        ASSERT_TRUE(ok);
        EXPECT_EQ(0, pos.movesMade);
        expectConsistent(kBuiltinTexts[i]);
    }
}

TEST_F(BuiltinPositions, EntryTwentyFiveHasASixtyTwoCharacterPlacement) {
    EXPECT_EQ(62, int(std::strchr(kBuiltinTexts[25], ' ') - kBuiltinTexts[25]));
    ASSERT_TRUE(setBuiltinPosition(25));
    EXPECT_EQ(32, countSquares(occupancy(pos)));
    EXPECT_EQ(6, pos.kingSquare[White]);
    EXPECT_EQ(62, pos.kingSquare[Black]);
    expectConsistent("entry 25");
}

TEST_F(BuiltinPositions, NamedEnPassantSquaresWithoutACaptureAreDropped) {
    struct Case {
        int index;
        const char* withoutSquare;  // the same position written with "-"
    };
    const Case cases[] = {
        {9, "2rq1rk1/p2nbppp/bpp1p3/3p4/2PPP3/1PB3P1/P2N1PBP/R2Q1RK1 b - - 0 13"},
        {13, "r2qkb1r/pp1n1ppp/2p2n2/3pp2b/4P3/3P1NPP/PPPN1PB1/R1BQ1RK1 b kq - 0 8"},
        {14, "r2q1rk1/ppp1bppp/1nn1b3/4p3/1P6/P1NP1NP1/4PPBP/R1BQ1RK1 b - - 0 10"},
        {21, "r1bqk2r/4bpp1/p2ppn1p/1p6/3BPP2/2N5/PPPQ2PP/2KR1B1R w kq - 0 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.index));
        ASSERT_TRUE(setPosition(c.withoutSquare));
        HashKey expected = pos.key;
        ASSERT_TRUE(setBuiltinPosition(c.index));
        EXPECT_EQ(64, pos.epSquare);
        EXPECT_EQ(expected, pos.key);
    }
}

// ---------------------------------------------------------------------------
// Polyglot keys: the test positions published with the Polyglot book format.

struct KeyCase {
    const char* moves;  // from the start position, separated by blanks
    const char* fen;    // the same position
    HashKey key;
    int epSquare;
};

const KeyCase kPolyglotCases[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL, 64},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL, 64},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL, 64},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL, 64},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL, 45},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL,
     64},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL, 64},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL,
     18},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL, 64},
};

std::vector<std::string> splitWords(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == 0) break;
        } else {
            word += *p;
        }
    }
    return words;
}

TEST_F(PolyglotKeys, PublishedKeysAfterMakingTheMoves) {
    for (const KeyCase& c : kPolyglotCases) {
        SCOPED_TRACE(std::string("moves: ") + c.moves);
        ASSERT_TRUE(setBuiltinPosition(0));
        for (const std::string& w : splitWords(c.moves)) {
            Move m = legalMove(w.c_str());
            ASSERT_NE(0u, m) << w;
            ASSERT_TRUE(play(m)) << w;
        }
        EXPECT_EQ(c.key, pos.key) << std::hex << pos.key;
        EXPECT_EQ(c.epSquare, pos.epSquare);
    }
}

TEST_F(PolyglotKeys, PublishedKeysOfTheImportedPositions) {
    for (const KeyCase& c : kPolyglotCases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        EXPECT_EQ(c.key, pos.key) << std::hex << pos.key;
        EXPECT_EQ(c.epSquare, pos.epSquare);
    }
}

TEST_F(PolyglotKeys, WorkingTablesFollowThePolyglotNumbering) {
    ASSERT_TRUE(setBuiltinPosition(0));
    // Published Random64 entries: 0 black pawn a1, 64 white pawn a1, 128 black knight a1,
    // 767 white king h8, 768-771 castling, 772 and 776 en passant files a and e, 780 the turn.
    EXPECT_EQ(0x9d39247e33776d41ULL, Random64[0]);
    EXPECT_EQ(0xf8d626aaaf278509ULL, Random64[780]);
    EXPECT_EQ(0x9d39247e33776d41ULL, pieceKey[Pawn][Black][0]);
    EXPECT_EQ(0x2af7398005aaa5c7ULL, pieceKey[Pawn][Black][1]);
    EXPECT_EQ(0x5355f900c2a82dc7ULL, pieceKey[Pawn][White][0]);
    EXPECT_EQ(0x56436c9fe1a1aa8dULL, pieceKey[Knight][Black][0]);
    EXPECT_EQ(0xd20d8c88c8ffe65fULL, pieceKey[King][White][63]);
    EXPECT_EQ(0xf8d626aaaf278509ULL, sideKey);

    const HashKey castling[4] = {0x31d71dce64b2c310ULL, 0xf165b587df898190ULL, 0xa57e6339dd2cf3a0ULL,
                                 0x1ef6e6dbb1961ec9ULL};
    for (int f = 0; f < 16; ++f) {
        HashKey expected = 0;
        for (int b = 0; b < 4; ++b)
            if (f & (1 << b)) expected ^= castling[b];
        EXPECT_EQ(expected, castleKey[f]) << "rights " << f;
    }
    for (int rank = 0; rank < 8; ++rank) {
        EXPECT_EQ(0x70cc73d90bc26e24ULL, epKey[8 * rank]) << "a-file, rank " << rank;
        EXPECT_EQ(0xcf3145de0add4289ULL, epKey[8 * rank + 4]) << "e-file, rank " << rank;
    }
}

TEST_F(PolyglotKeys, QuietMoveChangesTheKeyByPieceSideAndCastlingKeys) {
    struct Case {
        const char* fen;
        const char* move;
        int piece, colour, from, to, rightsBefore, rightsAfter;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", King, White, 4, 5, 15, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", King, Black, 60, 59, 15, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1e2", King, White, 4, 12, 9, 8},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", Rook, White, 0, 1, 15, 13},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h7", Rook, Black, 63, 55, 15, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setPosition(c.fen));
        HashKey before = pos.key;
        Move m = legalMove(c.move);
        ASSERT_NE(0u, m);
        ASSERT_TRUE(play(m));
        EXPECT_EQ(c.rightsAfter, pos.castling);
        HashKey expected = pieceKey[c.piece][c.colour][c.from] ^ pieceKey[c.piece][c.colour][c.to] ^
                           castleKey[c.rightsBefore] ^ castleKey[c.rightsAfter] ^ sideKey;
        EXPECT_EQ(expected, before ^ pos.key);
        EXPECT_EQ(computeKey(pos), pos.key);
    }
}

}  // namespace

// The one reader of decimal integers: digits with an optional sign and blanks before them,
// nothing after; beyond the 64-bit range the range's end; the two range forms refuse or hold.
TEST(Decimal, ReadsWholeNumbersAndNothingElse) {
    constexpr std::int64_t kMax = INT64_MAX, kMin = INT64_MIN;
    struct Case {
        const char* text;
        bool read;
        std::int64_t value;
    } cases[] = {
        {"12", true, 12},
        {"-7", true, -7},
        {"+5", true, 5},
        {" 3", true, 3},
        {"0", true, 0},
        {"99999999999999999999", true, kMax},
        {"-99999999999999999999", true, kMin},
        {"", false, 0},
        {nullptr, false, 0},
        {"3 ", false, 0},
        {"1x", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {" ", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        std::int64_t v = 42;
        EXPECT_EQ(readDecimal(c.text, v), c.read);
        EXPECT_EQ(v, c.read ? c.value : 42);  // untouched when refused
    }
    std::int64_t v = 42;
    EXPECT_TRUE(readDecimalWithin("10", 1, 10, v));
    EXPECT_EQ(v, 10);
    EXPECT_FALSE(readDecimalWithin("11", 1, 10, v));
    EXPECT_FALSE(readDecimalWithin("0", 1, 10, v));
    EXPECT_FALSE(readDecimalWithin("99999999999999999999", 1, 10, v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(readDecimalHeld("11", 1, 10, v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(readDecimalHeld("-99999999999999999999", 1, 10, v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(readDecimalHeld("x", 1, 10, v));
    EXPECT_EQ(v, 1);
}
