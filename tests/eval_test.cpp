// Static evaluation: every term on hand-worked positions, the report text,
// the lazy mode and the symmetry between the colours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/position.h"
#include "eval/eval.h"
#include "eval/pawncache.h"
#include "eval/terms.h"
#include "frontend/output/evalreport.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "tests/fixtures.h"

namespace {

// Base fixture for the tests that need the engine's tables. It holds no data of its own: the tests
// work on the global pos and on the evaluator behind testEval(), so what one evaluate() call
// leaves there stays until the next call, and each test has to load its position first.
class EvalTest : public ::testing::Test {
  protected:
    // googletest calls this once per suite, before the suite's first test, not before each test.
    // The fixtures derived from this one inherit it, so initEngineTables() is called again for
    // each of their suites and must stand being repeated.
    static void SetUpTestSuite() { initEngineTables(); }
};

// Evaluation terms are looked at on their own, in records that need not be
// reachable in a game (a king left in check by the side to move, say).
void setUpPosition(const char* fen) { ASSERT_TRUE(setRecord(fen)) << fen; }

// Turns a case's description into a test name. googletest accepts just letters, digits and
// underscores there, so "pawns d4 and e4 side by side" becomes "pawns_d4_and_e4_side_by_side".
// Names within one table must still differ after this, because duplicate test names are refused.
std::string caseName(const char* name) {
    std::string id;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    for (const char* p = name; *p; ++p) id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return id;
}

// Compares two breakdowns field by field. The checks are EXPECT and not ASSERT, so one run reports
// every term that differs, for both colours, instead of stopping at the first. A term added to
// EvalTerms has to be added here as well, or the tests will not notice it.
void expectTerms(const EvalTerms& want, const EvalTerms& got) {
    for (int c = White; c <= Black; ++c) {
        // Adds the colour to the message of a failure inside the loop body, since the texts below
        // name just the term.
        SCOPED_TRACE(c == White ? "White" : "Black");
        EXPECT_EQ(want.pcsq[c], got.pcsq[c]) << "pcsq";
        EXPECT_EQ(want.pawnStructure[c], got.pawnStructure[c]) << "pawn structure";
        EXPECT_EQ(want.openFiles[c], got.openFiles[c]) << "open files";
        EXPECT_EQ(want.centralBlockade[c], got.centralBlockade[c]) << "central blockade";
        EXPECT_EQ(want.kingSafety[c], got.kingSafety[c]) << "king safety";
        EXPECT_EQ(want.tropism[c], got.tropism[c]) << "tropism";
        EXPECT_EQ(want.mobility[c], got.mobility[c]) << "mobility";
    }
    // The total is a single number, White's view minus Black's, and so stands outside the loop
    // over the colours.
    EXPECT_EQ(want.total, got.total) << "total";
}

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kStartBlackToMove = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
// The one shared record with an en passant square, which lets the mirror test cover that field.
constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
constexpr const char* kKnightVersusKing = "4k3/8/8/8/8/8/8/4KN2 w - - 0 1";
// This record stops after four fields, without the move counters. mirrorFen has to cope with that
// length too.
constexpr const char* kKingAndPawn = "3k4/8/8/8/8/8/4P3/4K3 w - -";

// ---------------------------------------------------------------------------
// Colour mirroring.

// The same position seen from the other side: ranks reversed, colours and the
// side to move swapped.
std::string mirrorFen(const std::string& fen) {
    std::vector<std::string> fields;
    std::string field;
    for (char ch : fen) {
        // An empty field is dropped, so several spaces in a row count as one separator. The last
        // field has no space after it and is added after the loop.
        if (ch == ' ') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += ch;
        }
    }
    if (!field.empty()) fields.push_back(field);

    // Upper case is White and lower case is Black in a FEN record, so swapping the case swaps the
    // colours. Digits and '-' fall through unchanged, which keeps the counts of empty squares and
    // an empty castling field intact.
    auto swapCase = [](char ch) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (std::isupper(u)) return static_cast<char>(std::tolower(u));
        if (std::islower(u)) return static_cast<char>(std::toupper(u));
        return ch;
    };

    // Starts with one empty rank so that ranks.back() is valid before the first '/' is met.
    std::vector<std::string> ranks(1);
    for (char ch : fields[0]) {
        if (ch == '/')
            ranks.emplace_back();
        else
            ranks.back() += swapCase(ch);
    }
    std::string out;
    // Reversing the order of the ranks mirrors the board top to bottom. The text within a rank
    // keeps its order, so a piece stays on its file: a pawn on e4 ends up on e5.
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    out += fields[1] == "w" ? " b" : " w";
    std::string castling;
    // The letters are swapped in place and not sorted again: "KQkq" becomes "kqKQ". Whatever reads
    // the mirrored record must therefore accept the castling letters in that order.
    for (char ch : fields[2]) castling += swapCase(ch);
    out += ' ' + castling;
    std::string ep = fields[3];
    // Mirrors the rank digit and leaves the file letter alone: for "e3", '8' - '3' is 5 and '1' +
    // 5 gives "e6". A "-" has length one and is copied as it is.
    if (ep.size() == 2) ep[1] = static_cast<char>('1' + ('8' - ep[1]));
    out += ' ' + ep;
    for (std::size_t i = 4; i < fields.size(); ++i) out += ' ' + fields[i];
    return out;
}

// Needs no fixture, because mirrorFen handles strings and touches no engine table. Checking it
// against hand-written results first gives the symmetry tests below firm ground.
TEST(EvalMirrorFen, FlipsRanksColoursSideCastlingAndEnPassant) {
    EXPECT_EQ("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w kqKQ e6 0 1", mirrorFen(kAfterE4));
    EXPECT_EQ("4k3/4p3/8/8/8/8/8/3K4 b - -", mirrorFen(kKingAndPawn));
}

// Expects b to be the breakdown of the mirrored position of a. It swaps the colours in a copy of b
// and then compares as usual, so a failure message names the colour as seen in a.
void expectTermsSwapped(const EvalTerms& a, const EvalTerms& b) {
    EvalTerms swapped = b;
    // Takes the array by reference, so its length stays part of the type and the swap changes the
    // copy itself.
    auto swapPair = [](int(&pair)[2]) { std::swap(pair[White], pair[Black]); };
    swapPair(swapped.pcsq);
    swapPair(swapped.pawnStructure);
    swapPair(swapped.openFiles);
    swapPair(swapped.centralBlockade);
    swapPair(swapped.kingSafety);
    swapPair(swapped.tropism);
    swapPair(swapped.mobility);
    // The total counts White minus Black, so exchanging the colours changes its sign: 46 after e4
    // becomes -46 in the mirrored position.
    swapped.total = -b.total;
    expectTerms(a, swapped);
}

// ---------------------------------------------------------------------------
// Whole evaluations: the score for the side to move and every term.

struct WholeCase {
    const char* name;
    const char* fen;
    // Passed straight to evaluate(): 1 leaves out mobility, central blockade and king safety in
    // the middle game, 0 computes everything.
    int lazy;
    // Seen from the side to move, unlike terms.total. In the middle game it is the signed total
    // plus 5: after e4 the total is 46 and Black is to move, so -46 + 5 = -41. In the endgame
    // cases the two can lie further apart, as with 94 and 88 for king and pawn.
    int score;
    // Each pair is {White, Black}. An empty {} sets every term and the total to zero.
    EvalTerms terms;  // pcsq, pawns, open files, blockade, king safety, tropism, mobility, total
};

// clang-format off
const WholeCase wholeCases[] = {
    {"start position",
     kStart, 0, 5,
     {{-10, -10}, {-40, -40}, {0, 0}, {0, 0}, {0, 0}, {-6, -6}, {-30, -30}, 0}},
    {"start position black to move",
     kStartBlackToMove, 0, 5,
     {{-10, -10}, {-40, -40}, {0, 0}, {0, 0}, {0, 0}, {-6, -6}, {-30, -30}, 0}},
    {"start position lazy",
     kStart, 1, 5,
     {{-10, -10}, {-40, -40}, {0, 0}, {0, 0}, {0, 0}, {-6, -6}, {0, 0}, 0}},
    {"after e4",
     kAfterE4, 0, -41,
     {{-10, -10}, {-12, -40}, {0, 0}, {0, 0}, {0, 0}, {-6, -6}, {-12, -30}, 46}},
    {"after e4 lazy",
     kAfterE4, 1, -23,
     {{-10, -10}, {-12, -40}, {0, 0}, {0, 0}, {0, 0}, {-6, -6}, {0, 0}, 28}},
    {"king and knight against king",
     kKnightVersusKing, 0, 0,
     {}},
    {"king against king",
     "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0,
     {}},
    {"two knights against bare king keep only piece placement",
     "8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", 0, -35,
     {{30, 75}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 0}, {0, 0}, -45}},
    {"knight and bishop against bare king can win",
     "8/8/8/4k3/8/8/8/3BKN2 w - - 0 1", 0, 765,
     {{30, 75}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {8, 0}, {0, 0}, 763}},
    {"rook against knight is drawish and ignores the open file",
     "4k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 25,
     {{50, 35}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {-2, 0}, {0, 0}, 15}},
    {"queen against knight is no draw",
     "4k1n1/8/8/8/8/8/8/Q3K3 w - - 0 1", 0, 829,
     {{26, 35}, {0, 0}, {44, 0}, {0, 0}, {0, 0}, {-4, 0}, {0, 0}, 831}},
    {"knight against rook and knight is no draw",
     "4k1nr/8/8/8/8/8/8/4KN2 w - - 0 1", 0, -639,
     {{40, 35}, {0, 0}, {0, 44}, {0, 0}, {0, 0}, {0, -2}, {0, 0}, -637}},
    {"king and pawn against king",
     kKingAndPawn, 0, 88,
     {{50, 50}, {-6, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 94}},
    {"material 3000 is an endgame",
     "r3k3/8/8/8/8/8/8/R2QK2R w - - 0 1", 0, 1884,
     {{50, 50}, {0, 0}, {132, 44}, {0, 0}, {0, 0}, {-4, -2}, {0, 0}, 1886}},
    {"material 3000 endgame ignores lazy",
     "r3k3/8/8/8/8/8/8/R2QK2R w - - 0 1", 1, 1884,
     {{50, 50}, {0, 0}, {132, 44}, {0, 0}, {0, 0}, {-4, -2}, {0, 0}, 1886}},
    {"material 3100 is a middle game",
     "r3k3/7p/8/8/8/8/8/R2QK2R w - - 0 1", 0, 1738,
     {{0, 25}, {0, 14}, {110, 44}, {0, 0}, {0, 0}, {-4, -2}, {11, 3}, 1733}},
    {"material 3100 middle game lazy",
     "r3k3/7p/8/8/8/8/8/R2QK2R w - - 0 1", 1, 1730,
     {{0, 25}, {0, 14}, {110, 44}, {0, 0}, {0, 0}, {-4, -2}, {0, 0}, 1725}},
};
// clang-format on

class EvalWholePosition : public EvalTest, public ::testing::WithParamInterface<WholeCase> {};

// The order counts: evaluate() fills testEval().terms as it computes the score, so the breakdown
// may be read only after the call.
TEST_P(EvalWholePosition, ScoreAndTerms) {
    const WholeCase& c = GetParam();
    setUpPosition(c.fen);
    EXPECT_EQ(c.score, evaluate(pos, testEval(), c.lazy));
    expectTerms(c.terms, testEval().terms);
}

// Reuses the table for the opposite colours without new numbers. The score must stay equal, not
// change sign, because the side to move is swapped along with the pieces.
TEST_P(EvalWholePosition, ColoursSwappedScoreTheSameForTheSideToMove) {
    const WholeCase& c = GetParam();
    const std::string mirrored = mirrorFen(c.fen);
    SCOPED_TRACE(mirrored);
    setUpPosition(mirrored.c_str());
    EXPECT_EQ(c.score, evaluate(pos, testEval(), c.lazy));
    expectTermsSwapped(c.terms, testEval().terms);
}

INSTANTIATE_TEST_SUITE_P(Positions, EvalWholePosition, ::testing::ValuesIn(wholeCases),
                         [](const ::testing::TestParamInfo<WholeCase>& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------
// Single terms of the full evaluation.

struct TermCase {
    const char* name;
    const char* fen;
    // Pointer to one of the two-element members of EvalTerms. It lets a single table and a single
    // test body cover all the terms kept per colour.
    int (EvalTerms::*term)[2];
    int white;
    int black;
};

// clang-format off
const TermCase termCases[] = {
    // Piece-square values, bishop pair and the king's drift to the centre.
    {"pcsq bishop pair counts only in the middle game",
     "4k3/p7/8/8/8/8/P7/2B1KB2 w - - 0 1",
     &EvalTerms::pcsq, 30, 50},
    {"pcsq king at exactly 2000 own material stays castled",
     "r2q2k1/pp6/8/8/8/8/PP6/R2Q2K1 w - - 0 1",
     &EvalTerms::pcsq, 30, 30},
    {"pcsq king at 1900 own material is blended",
     "r2q2k1/pp6/8/8/8/8/P7/R2Q2K1 w - - 0 1",
     &EvalTerms::pcsq, 25, 30},
    {"pcsq blended king in the centre",
     "r2q2k1/pp6/8/8/4K3/8/P7/R2Q4 w - - 0 1",
     &EvalTerms::pcsq, 17, 30},
    {"pcsq black rook on its seventh rank",
     "4k3/p7/8/8/8/8/P5r1/4K3 w - - 0 1",
     &EvalTerms::pcsq, 50, 63},

    // Pawn structure.
    {"pawns start position",
     kStart,
     &EvalTerms::pawnStructure, -40, -40},
    {"pawns lone a2",
     "4k3/8/8/8/8/8/P7/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 14, 0},
    {"pawns d4 and e4 side by side",
     "4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 116, 0},
    {"pawns e3 and e4 doubled",
     "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 10, 0},
    {"pawns d3 defended by e2",
     "4k3/8/8/8/8/3P4/4P3/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 56, 0},
    {"pawns e4 against d7",
     "4k3/3p4/8/8/4P3/8/8/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, -18, -46},
    {"pawns a7 about to queen",
     "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 94, 0},
    {"pawns doubled pair both passed",
     "4k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1",
     &EvalTerms::pawnStructure, 47, 0},

    // Rooks and queens on open and half-open files.
    {"files rook behind enemy pawn",
     "4k3/3ppp2/8/8/8/8/3P1P2/4R1K1 w - - 0 1",
     &EvalTerms::openFiles, 22, 0},
    {"files rook on open file",
     "4k3/3p1p2/8/8/8/8/3P1P2/4R1K1 w - - 0 1",
     &EvalTerms::openFiles, 44, 0},
    {"files rook behind own pawn",
     "4k3/3p1p2/8/8/8/8/3PPP2/4R1K1 w - - 0 1",
     &EvalTerms::openFiles, 0, 0},
    {"files queen behind enemy pawn",
     "4k3/3ppp2/8/8/8/8/3P1P2/4Q1K1 w - - 0 1",
     &EvalTerms::openFiles, 22, 0},
    {"files queen on open file",
     "4k3/3p1p2/8/8/8/8/3P1P2/4Q1K1 w - - 0 1",
     &EvalTerms::openFiles, 44, 0},
    {"files two rooks on one open file",
     "4k3/3p1p2/8/8/8/4R3/3P1P2/4R1K1 w - - 0 1",
     &EvalTerms::openFiles, 88, 0},
    {"files black rook on open file",
     "4r1k1/3p1p2/8/8/8/8/3P1P2/6K1 w - - 0 1",
     &EvalTerms::openFiles, 0, 44},

    // Centre pawns that cannot leave their start squares.
    {"blockade c2 pawn behind knight",
     "rnbqkbnr/ppp1pppp/8/3p4/3P4/2N5/PPP1PPPP/R1BQKBNR b KQkq - 1 2",
     &EvalTerms::centralBlockade, -5, 0},
    {"blockade e7 pawn behind enemy knight",
     "rnbqkbnr/pppppppp/4N3/8/8/8/PPPPPPPP/R1BQKBNR w KQkq - 0 1",
     &EvalTerms::centralBlockade, 0, -12},
    {"blockade d7 pawn behind own bishop",
     "rnbqk1nr/pppppppp/3b4/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     &EvalTerms::centralBlockade, 0, -12},
    {"blockade all three white pawns",
     "rnbqkbnr/pppppppp/8/8/8/2NBN3/PPPPPPPP/R1BQK2R w KQkq - 0 1",
     &EvalTerms::centralBlockade, -29, 0},

    // Pawn shelter of a castled king.
    {"shelter king g1 rook f1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 1",
     &EvalTerms::kingSafety, 36, 0},
    {"shelter king g1 rook still h1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ2KR w kq - 0 1",
     &EvalTerms::kingSafety, 0, 0},
    {"shelter king e1",
     kStart,
     &EvalTerms::kingSafety, 0, 0},
    {"shelter pawns g2 and g3",
     "rnbqkbnr/pppppppp/8/8/8/6P1/PPPPP1P1/RNBQ1RK1 w kq - 0 1",
     &EvalTerms::kingSafety, 16, 0},
    {"shelter black king c8 with pawn b6",
     "2kr1bnr/p1p1pppp/1p6/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
     &EvalTerms::kingSafety, 0, 28},
    {"shelter black king f8 rook still g8",
     "rnbq1kr1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
     &EvalTerms::kingSafety, 0, 0},

    // Pieces close to the enemy king.
    {"tropism knight e4 king e8",
     "4k3/p7/8/8/4N3/8/P7/4K3 w - - 0 1",
     &EvalTerms::tropism, 4, 0},
    {"tropism queen e4 king e8",
     "4k3/p7/8/8/4Q3/8/P7/4K3 w - - 0 1",
     &EvalTerms::tropism, 8, 0},

    // Mobility over squares no enemy pawn covers.
    {"mobility knight in corner with both squares covered",
     "qq5k/r7/8/8/2p5/3p4/8/N5K1 w - - 0 1",
     &EvalTerms::mobility, -6, 10},
};
// clang-format on

class EvalSingleTerm : public EvalTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(EvalSingleTerm, FullEvaluation) {
    const TermCase& c = GetParam();
    setUpPosition(c.fen);
    // Full mode is required here: in lazy mode the blockade, shelter and mobility cases would read
    // zero.
    evaluate(pos, testEval(), 0);
    // The parentheses are needed because the index binds tighter than the .* operator. The member
    // is picked first and then indexed by colour.
    EXPECT_EQ(c.white, (testEval().terms.*c.term)[White]);
    EXPECT_EQ(c.black, (testEval().terms.*c.term)[Black]);
}

INSTANTIATE_TEST_SUITE_P(Positions, EvalSingleTerm, ::testing::ValuesIn(termCases),
                         [](const ::testing::TestParamInfo<TermCase>& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------
// The console report.

struct ReportCase {
    const char* name;
    const char* fen;
    // Compared as a whole, character for character, with the leading newline, the blank line at
    // the end and the semicolons after Pcsq. "Total" is White minus Black, while the last number
    // is the score for the side to move, hence 46 and -41 after e4.
    const char* text;
};

// clang-format off
const ReportCase reportCases[] = {
    {"start position", kStart,
     "\nMaterial blancas: 4800\n"
     "Material negras: 4800\n"
     "Pcsq blancas; -10\n"
     "Pcsq negras; -10\n"
     "Estructura peones (blancas): -40\n"
     "Estructura peones (negras): -40\n"
     "Dominio columnas abiertas (blancas): 0\n"
     "Dominio columnas abiertas (negras): 0\n"
     "Bloqueo peones centrales (blancas): 0\n"
     "Bloqueo peones centrales (negras): 0\n"
     "Seguridad rey (blancas): 0\n"
     "Seguridad rey (negras): 0\n"
     "Tropismo (blancas): -6\n"
     "Tropismo (negras): -6\n"
     "Movilidad piezas (blancas): -30\n"
     "Movilidad piezas (negras): -30\n"
     "Total: 0\n"
     "Valoracion de la posicion : 5\n\n"},
    {"after e4", kAfterE4,
     "\nMaterial blancas: 4800\n"
     "Material negras: 4800\n"
     "Pcsq blancas; -10\n"
     "Pcsq negras; -10\n"
     "Estructura peones (blancas): -12\n"
     "Estructura peones (negras): -40\n"
     "Dominio columnas abiertas (blancas): 0\n"
     "Dominio columnas abiertas (negras): 0\n"
     "Bloqueo peones centrales (blancas): 0\n"
     "Bloqueo peones centrales (negras): 0\n"
     "Seguridad rey (blancas): 0\n"
     "Seguridad rey (negras): 0\n"
     "Tropismo (blancas): -6\n"
     "Tropismo (negras): -6\n"
     "Movilidad piezas (blancas): -12\n"
     "Movilidad piezas (negras): -30\n"
     "Total: 46\n"
     "Valoracion de la posicion : -41\n\n"},
    {"king and knight against king", kKnightVersusKing,
     "\nMaterial blancas: 400\n"
     "Material negras: 0\n"
     "Pcsq blancas; 0\n"
     "Pcsq negras; 0\n"
     "Estructura peones (blancas): 0\n"
     "Estructura peones (negras): 0\n"
     "Dominio columnas abiertas (blancas): 0\n"
     "Dominio columnas abiertas (negras): 0\n"
     "Bloqueo peones centrales (blancas): 0\n"
     "Bloqueo peones centrales (negras): 0\n"
     "Seguridad rey (blancas): 0\n"
     "Seguridad rey (negras): 0\n"
     "Tropismo (blancas): 0\n"
     "Tropismo (negras): 0\n"
     "Movilidad piezas (blancas): 0\n"
     "Movilidad piezas (negras): 0\n"
     "Total: 0\n"
     "Valoracion de la posicion : 0\n\n"},
    {"king and pawn total leaves out the kings distance", kKingAndPawn,
     "\nMaterial blancas: 100\n"
     "Material negras: 0\n"
     "Pcsq blancas; 50\n"
     "Pcsq negras; 50\n"
     "Estructura peones (blancas): -6\n"
     "Estructura peones (negras): 0\n"
     "Dominio columnas abiertas (blancas): 0\n"
     "Dominio columnas abiertas (negras): 0\n"
     "Bloqueo peones centrales (blancas): 0\n"
     "Bloqueo peones centrales (negras): 0\n"
     "Seguridad rey (blancas): 0\n"
     "Seguridad rey (negras): 0\n"
     "Tropismo (blancas): 0\n"
     "Tropismo (negras): 0\n"
     "Movilidad piezas (blancas): 0\n"
     "Movilidad piezas (negras): 0\n"
     "Total: 94\n"
     "Valoracion de la posicion : 88\n\n"},
};
// clang-format on

class EvalReport : public EvalTest, public ::testing::WithParamInterface<ReportCase> {};

// The lazy call before the capture gives the test its bite. After e4 it leaves mobility at 0 and
// the total at 28, while the expected text has -12, -30 and 46, so a report printed from that
// breakdown would fail.
TEST_P(EvalReport, PrintsEighteenLines) {
    const ReportCase& c = GetParam();
    setUpPosition(c.fen);
    evaluate(pos, testEval(), 1);  // a stale lazy breakdown must not leak into the report
    ::testing::internal::CaptureStdout();
    printEvaluation(pos);
    EXPECT_EQ(c.text, ::testing::internal::GetCapturedStdout());
}

INSTANTIATE_TEST_SUITE_P(Positions, EvalReport, ::testing::ValuesIn(reportCases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------
// Properties over the built-in positions.

class EvalBuiltinPosition : public EvalTest, public ::testing::WithParamInterface<int> {};

// Same symmetry as for the hand-worked table, but without known numbers: the first evaluation
// supplies the expected values. Both modes are tried on every built-in position.
TEST_P(EvalBuiltinPosition, MirroredPositionScoresTheSameForTheSideToMove) {
    const char* fen = builtinPositions[GetParam()];
    const std::string mirrored = mirrorFen(fen);
    SCOPED_TRACE(mirrored);
    for (int lazy = 0; lazy <= 1; ++lazy) {
        SCOPED_TRACE(lazy ? "lazy" : "full");
        setUpPosition(fen);
        const int score = evaluate(pos, testEval(), lazy);
        // Has to be a copy, because the evaluation of the mirrored position overwrites
        // testEval().terms.
        const EvalTerms terms = testEval().terms;
        setUpPosition(mirrored.c_str());
        EXPECT_EQ(score, evaluate(pos, testEval(), lazy));
        expectTermsSwapped(terms, testEval().terms);
    }
}

// Evaluates one position in both modes and derives the lazy result from the full one, so no
// expected numbers have to be kept for the built-in positions.
TEST_P(EvalBuiltinPosition, LazyLeavesOutOnlyTheExpensiveMiddleGameTerms) {
    setUpPosition(builtinPositions[GetParam()]);
    const int lazyScore = evaluate(pos, testEval(), 1);
    const EvalTerms lazy = testEval().terms;
    const int fullScore = evaluate(pos, testEval(), 0);
    const EvalTerms full = testEval().terms;
    // Turns a total from White's view into one for the side to move.
    const int sign = pos.side == White ? 1 : -1;

    // Up to and including 3000 of material for both sides together counts as an endgame, where the
    // lazy flag makes no difference. The three costly terms are then zero even in the full
    // evaluation.
    if (pos.material[White] + pos.material[Black] <= 3000) {
        EXPECT_EQ(fullScore, lazyScore);
        expectTerms(full, lazy);
        for (int c = White; c <= Black; ++c) {
            EXPECT_EQ(0, full.mobility[c]);
            EXPECT_EQ(0, full.centralBlockade[c]);
            EXPECT_EQ(0, full.kingSafety[c]);
        }
        // The formula at the end must not be applied here, since an endgame score can differ from
        // the total by more than the fixed 5.
        return;
    }

    EvalTerms expectedLazy = full;
    for (int c = White; c <= Black; ++c) {
        expectedLazy.mobility[c] = 0;
        expectedLazy.centralBlockade[c] = 0;
        expectedLazy.kingSafety[c] = 0;
    }
    // Takes the White-minus-Black share of the three omitted terms back out of the total. After e4
    // the mobility share is -12 + 30 = 18, so 46 becomes 28.
    expectedLazy.total = full.total - (full.mobility[White] - full.mobility[Black]) -
                         (full.centralBlockade[White] - full.centralBlockade[Black]) -
                         (full.kingSafety[White] - full.kingSafety[Black]);
    expectTerms(expectedLazy, lazy);
    // The 5 is added after the sign, so it favours whichever side is to move: a total of 28 with
    // Black to move gives -28 + 5 = -23.
    EXPECT_EQ(sign * lazy.total + 5, lazyScore);
    EXPECT_EQ(sign * full.total + 5, fullScore);
}

TEST_P(EvalBuiltinPosition, EvaluationChangesOnlyItsBreakdown) {
    setUpPosition(builtinPositions[GetParam()]);
    const Position before = pos;
    for (int lazy = 0; lazy <= 1; ++lazy) {
        evaluate(pos, testEval(), lazy);
        // Comparing the raw bytes covers every field of Position, including ones added later,
        // without listing them. pos is not reloaded between the two modes, so a change made by
        // either would show.
        EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof(Position)));
    }
}

// The upper bound of Range is exclusive, so the indexes run from 0 to kBuiltinPositionCount - 1.
INSTANTIATE_TEST_SUITE_P(All, EvalBuiltinPosition, ::testing::Range(0, kBuiltinPositionCount));

}  // namespace

// ---------------------------------------------------------------------------
// The pawn-structure cache hands out, for every formation met in a tree of
// moves, what a direct computation gives: the structure term of each colour and
// the files holding its pawns. Formations come and go in the table's slots, so
// entries are filled, replaced and met again.

namespace {

// Returns whole file masks, not the pawns' squares: pawns on e2 and e4 give the complete e-file
// once. Without pawns the result is 0.
Bitboard filesWithPawns(Bitboard pawns) {
    Bitboard files = 0;
    for (int f = 0; f < 8; ++f)
        if (pawns & fileMask[f]) files |= fileMask[f];
    return files;
}

// Checks the current position and then, recursively, those reached by up to depth moves. p is the
// ply whose moves are kept in testStack, so it grows as depth shrinks. Returns the number of
// positions checked, the current one included, and leaves pos as it found it.
int checkPawnCacheBelow(int depth, int p) {
    int checked = 0;
    // All reading of info is finished before the recursion starts. The lookups further down go
    // through the same table and may replace this entry.
    const PawnInfo& info = pawnInfo(pos, testEval().pawns);
    for (int c = White; c <= Black; ++c) {
        EXPECT_EQ(pos.pieces[Pawn][c], info.pawns[c]);
        EXPECT_EQ(evalterms::pawnStructure(pos, c), info.structure[c]);
        EXPECT_EQ(filesWithPawns(pos.pieces[Pawn][c]), info.pawnFiles[c]);
    }
    ++checked;
    if (depth == 0) return checked;
    // The bounds are kept in locals, so they hold for the whole loop while deeper plies put their
    // own moves in the shared stack. The next ply starts from plyStart[p + 1], which this function
    // does not set itself.
    const int start = testStack.plyStart[p], end = start + generateTestMoves(p);
    for (int i = start; i < end; ++i) {
        // A move that play() refuses is skipped without undo(), so every undo() here matches a
        // move that was really made.
        if (!play(testStack.moves[i].move)) continue;
        checked += checkPawnCacheBelow(depth - 1, p + 1);
        undo();
    }
    return checked;
}

}  // namespace

TEST_F(EvalTest, PawnCacheAgreesWithDirectComputation) {
    // The root of the move stack. All the walks below start from ply 0, so setting it once is
    // enough.
    testStack.plyStart[0] = 0;
    int checked = 0;
    for (int n : {0, 1, 2, 4, 6}) {
        SCOPED_TRACE("built-in position " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        // The walk undoes each of its moves, so the second, shorter walk begins at the same root
        // without loading the position again. Its count is dropped to keep repeated formations out
        // of the total.
        checked += checkPawnCacheBelow(3, 0);
        // The same formations again, now found in the table.
        checkPawnCacheBelow(1, 0);
    }
    // Guards against a walk that ends early, for instance because no moves are generated, and
    // would pass after checking hardly anything.
    EXPECT_GT(checked, 10000);
}

// Two formations with the same White pawns that share a slot take turns in it;
// each is told apart by its Black pawns.
TEST_F(EvalTest, PawnCacheTellsFormationsInOneSlotApart) {
    // Only the two pawn bitboards of this position are overwritten below. Material and the other
    // fields keep the values loaded here, which is enough for the pawn functions under test.
    ASSERT_TRUE(setPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    const Bitboard white = rankMask[1];  // a2-h2
    Bitboard first = 0, second = 0;
    // Black pawn pairs on the ranks 3 to 7 until two share the slot.
    std::vector<int> slotOwner(1 << 16, -1);
    // Pairs tried so far. slotOwner holds, for each slot, the index of its pair in this list, or
    // -1 while the slot is free.
    std::vector<Bitboard> formations;
    // A pair has two bits set and is never zero, so a non-zero second means that a collision was
    // found, and it ends both loops. As b starts above a, each of the 40 * 39 / 2 = 780 pairs is
    // tried at most once.
    for (int a = 16; a < 56 && !second; ++a)
        for (int b = a + 1; b < 56 && !second; ++b) {
            const Bitboard black = squareBit[a] | squareBit[b];
            const int slot = pawnCacheSlot(white, black);
            // Must come before the first use of slot as an index, or a larger table would read
            // past the end of slotOwner.
            ASSERT_LT(slot, int(slotOwner.size()));
            if (slotOwner[slot] >= 0) {
                first = formations[slotOwner[slot]];
                second = black;
            } else {
                slotOwner[slot] = int(formations.size());
                formations.push_back(black);
            }
        }
    // Whether two pairs meet depends on how pawnCacheSlot spreads them. Without this check a
    // search that found nothing would leave both formations empty and the loop below would prove
    // nothing.
    ASSERT_NE(0u, second) << "no two formations share a slot";
    // The second formation finds the slot held by the first, and the last round finds it held by
    // the second. A lookup that compared only the White pawns would hand back the wrong entry in
    // both cases.
    for (Bitboard black : {first, second, first}) {
        pos.pieces[Pawn][White] = white;
        pos.pieces[Pawn][Black] = black;
        const PawnInfo& info = pawnInfo(pos, testEval().pawns);
        EXPECT_EQ(black, info.pawns[Black]);
        for (int c = White; c <= Black; ++c) {
            EXPECT_EQ(evalterms::pawnStructure(pos, c), info.structure[c]);
            EXPECT_EQ(filesWithPawns(pos.pieces[Pawn][c]), info.pawnFiles[c]);
        }
    }
}
