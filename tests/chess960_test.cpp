// Chess960: X-FEN and Shredder-FEN castling rights and the X-FEN written back,
// castling with every placement of king and rook (made, its key, taken back),
// the rights that go with their rook, the castlings refused, the Polyglot keys
// of the rights, and the numbering of the 960 start positions.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/castling.h"
#include "core/chess960.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/movetext.h"
#include "core/position.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "tests/fixtures.h"
#include "tools/san.h"

namespace {

class Chess960 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
};

constexpr int kNone = -1;
constexpr int a1 = 0, b1 = 1, f1 = 5, g1 = 6, h1 = 7, b8 = 57, f8 = 61, a8 = 56, h8 = 63;

TEST_F(Chess960, ReadsXFenAndShredderFenRights) {
    struct Case {
        const char* fen;
        int castling;
        int rooks[4];  // the square of each right's rook (K, Q, k, q), kNone without the right
        const char* written;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, {h1, a1, h8, a8}, "KQkq"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 15, {h1, a1, h8, a8}, "KQkq"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 15, {h1, f1, h8, f8}, "KQkq"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 15, {h1, f1, h8, f8}, "KQkq"},
        // The inner of two rooks on one side of the king: its file letter (X-FEN) both ways.
        {"1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gb - 0 1", 10, {kNone, g1, kNone, b8}, "Gq"},
        {"1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Qg - 0 1", 10, {kNone, b1, kNone, 62}, "Qg"},
        // Rights without their rook, or without the king on its back rank, are dropped.
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0, {kNone, kNone, kNone, kNone}, "-"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w C - 0 1", 0, {kNone, kNone, kNone, kNone}, "-"},
        {"r3k2r/8/8/8/8/8/4K3/R6R b AHah - 0 1", 12, {kNone, kNone, h8, a8}, "kq"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w E - 0 1", 0, {kNone, kNone, kNone, kNone}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen, true));
        EXPECT_TRUE(pos.chess960);
        EXPECT_EQ(c.castling, pos.castling);
        for (int r = 0; r < 4; ++r)
            if (c.rooks[r] != kNone) {
                EXPECT_EQ(c.rooks[r], pos.castlingRook[r]) << "right " << r;
            }
        char field[kMaxCastlingFieldLength + 1];
        EXPECT_STREQ(c.written, writeCastlingField(pos, field));
        EXPECT_EQ(computeKey(pos), pos.key);
    }
}

TEST_F(Chess960, StandardChessKeepsItsCastlingField) {
    Position p;
    EXPECT_EQ(FenError::Castling, parseFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", p));
    ASSERT_EQ(FenError::None, parseFen("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", p));
    EXPECT_FALSE(p.chess960);
    char field[kMaxCastlingFieldLength + 1];
    EXPECT_STREQ("Kq", writeCastlingField(p, field));
}

// Polyglot keys the rights by side and wing, whatever the rook's file.
TEST_F(Chess960, PolyglotKeysOfTheRights) {
    Position standard, start, without;
    ASSERT_EQ(FenError::None, parseFen(builtinPositions[0], standard));
    ASSERT_EQ(FenError::None, parseFen(builtinPositions[0], start, true));
    EXPECT_EQ(0x463b96181691fc9cULL, start.key);
    EXPECT_EQ(standard.key, start.key);
    ASSERT_EQ(FenError::None, parseFen("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", start, true));
    ASSERT_EQ(FenError::None, parseFen("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w - - 0 1", without, true));
    EXPECT_EQ(castleKey[15], start.key ^ without.key);
}

// Every castling: found by its king-takes-rook text, written so, made (the
// position, its key against the key of a fresh import and keyAfter's), and
// taken back to the record before it.
TEST_F(Chess960, CastlingIsMadeAndTakenBack) {
    struct Case {
        const char* fen;
        const char* move;
        const char* after;
    };
    const Case cases[] = {
        // King b1 with the rook a1 beside it, and the long way to g1.
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1", "b1a1", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b kq - 1 1"},
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w KQkq - 0 1", "b1h1", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1"},
        // Rooks beside the king: king and rook change places; the king crosses its rook.
        {"4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w KQkq - 0 1", "f1g1",
         "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RRK1 b kq - 1 1"},
        {"4rkr1/pppppppp/8/8/8/8/PPPPPPPP/4RKR1 w KQkq - 0 1", "f1e1",
         "4rkr1/pppppppp/8/8/8/8/PPPPPPPP/2KR2R1 b kq - 1 1"},
        // The king already on its target: only the rook moves.
        {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", "g1h1", "r5kr/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1"},
        {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR b KQkq - 0 1", "g8a8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQ - 1 2"},
        // The rooks already on their targets: only the king moves.
        {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 b KQkq - 0 1", "e8f8",
         "3r1rk1/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w KQ - 1 2"},
        {"3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 b KQkq - 0 1", "e8d8",
         "2kr1r2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w KQ - 1 2"},
        // A rook on the king's target.
        {"2rk2r1/pppppppp/8/8/8/8/PPPPPPPP/2RK2R1 w KQkq - 0 1", "d1c1",
         "2rk2r1/pppppppp/8/8/8/8/PPPPPPPP/2KR2R1 b kq - 1 1"},
        {"2rk2r1/pppppppp/8/8/8/8/PPPPPPPP/2RK2R1 w KQkq - 0 1", "d1g1",
         "2rk2r1/pppppppp/8/8/8/8/PPPPPPPP/2R2RK1 b kq - 1 1"},
        // An inner rook's right.
        {"1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gq - 0 1", "h1g1", "1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1RKR4 b q - 1 1"},
        // The standard placement in a Chess960 game.
        {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1h1",
         "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setPosition(c.fen, true));
        const Position before = pos;
        const Move m = legalMove(c.move);
        ASSERT_NE(0u, m);
        EXPECT_TRUE(isCastlingMove(m));
        EXPECT_TRUE(isLegalHere(pos, m));
        char text[8];
        EXPECT_STREQ(c.move, moveText(m, text));
        const HashKey told = keyAfter(pos, m);
        ASSERT_TRUE(play(m));
        EXPECT_EQ(c.after, fenOf(pos));
        Position fresh;
        ASSERT_EQ(FenError::None, parseFen(c.after, fresh, true));
        EXPECT_EQ(fresh.key, pos.key);
        EXPECT_EQ(told, pos.key);
        EXPECT_EQ(0, std::memcmp(fresh.pieces, pos.pieces, sizeof pos.pieces));
        EXPECT_EQ(fresh.kingSquare[White], pos.kingSquare[White]);
        EXPECT_EQ(fresh.kingSquare[Black], pos.kingSquare[Black]);
        ASSERT_TRUE(undo());
        EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof pos));
    }
}

// A right goes when its king moves, or its rook moves or is taken; another
// rook on the same side of the king takes nothing with it.
TEST_F(Chess960, RightsGoWithTheirRook) {
    struct Case {
        const char* fen;
        const char* move;
        int rightsAfter;
    };
    const Case cases[] = {
        {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", "a1a2", 13}, {"rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", "b1c2", 12},
        {"rk5r/8/8/8/8/8/8/RK5R b KQkq - 0 1", "h8h1", 10}, {"1r4rk/8/8/8/8/8/8/1R4RK w Gq - 0 1", "b1b2", 10},
        {"1r4rk/8/8/8/8/8/8/1R4RK w Gq - 0 1", "g1g2", 8},  {"1r4rk/8/8/8/8/8/8/1R4RK w Gq - 0 1", "b1b8", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setPosition(c.fen, true));
        const Move m = legalMove(c.move);
        ASSERT_NE(0u, m);
        const HashKey told = keyAfter(pos, m);
        ASSERT_TRUE(play(m));
        EXPECT_EQ(c.rightsAfter, pos.castling);
        EXPECT_EQ(computeKey(pos), pos.key);
        EXPECT_EQ(told, pos.key);
    }
}

// Castling needs the squares the king and the rook cross empty, and the king
// never in check on its way or at its end.
TEST_F(Chess960, CastlingIsOfferedOnlyWhenAllowed) {
    struct Case {
        const char* fen;
        const char* move;
        bool castles;
    };
    const Case cases[] = {
        // Blocked on the king's way, on the rook's way.
        {"rk5r/8/8/8/8/8/8/RKN4R w KQkq - 0 1", "b1h1", false},
        {"rk5r/8/8/8/8/8/8/RKN4R w KQkq - 0 1", "b1a1", false},
        {"rk5r/8/8/8/8/8/8/RK1N3R w KQkq - 0 1", "b1a1", false},
        {"rk5r/8/8/8/8/8/8/RK3N1R w KQkq - 0 1", "b1a1", true},
        // A bishop on f2 sees e1 and g1 but not c1.
        {"rk5r/8/8/8/8/8/5b2/RK5R w KQkq - 0 1", "b1h1", false},
        {"rk5r/8/8/8/8/8/5b2/RK5R w KQkq - 0 1", "b1a1", true},
        // The rook b1 hides its king from the rook a1 until it castles.
        {"3k4/8/8/8/8/8/8/rRK4R w KQ - 0 1", "c1b1", false},
        {"3k4/8/8/8/8/8/8/rRK4R w KQ - 0 1", "c1h1", true},
        // Never out of check.
        {"3k4/1q6/8/8/8/8/8/RK5R w KQ - 0 1", "b1a1", false},
        {"3k4/1q6/8/8/8/8/8/RK5R w KQ - 0 1", "b1h1", false},
        // Only the king's squares need be safe: the rook may cross and land on attacked ones.
        {"rk1r4/8/8/8/8/8/8/RK5R w KQ - 0 1", "b1a1", true},
        {"rk1r4/8/8/8/8/8/8/RK5R w KQ - 0 1", "b1h1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        ASSERT_TRUE(setPosition(c.fen, true));
        EXPECT_EQ(c.castles, legalMove(c.move) != 0);
    }
}

// King squares that are also an ordinary king move's name that move; the
// castling is named by the rook's square.
TEST_F(Chess960, KingSquaresNameTheOrdinaryMoveFirst) {
    ASSERT_TRUE(setPosition("rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", true));
    const Move step = legalMove("b1c1"), castling = legalMove("b1a1");
    EXPECT_EQ(packMove(King, b1, 2), step);
    ASSERT_NE(0u, castling);
    EXPECT_EQ(2, moveTo(castling));
    EXPECT_EQ(a1, kingTakesRookSquares(castling).to);
    EXPECT_NE(step, castling);
}

// A move word of the other kind of game (a table's move, a typed one) is not
// one of the position's moves: each game has its own castling words.
TEST_F(Chess960, CastlingWordsBelongToTheirGame) {
    const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const Move standard = packMove(King, 4, g1), chess960 = packChess960Castling(4, g1, h1);
    ASSERT_TRUE(setPosition(fen));
    EXPECT_TRUE(isGenerated(pos, standard));
    EXPECT_FALSE(isGenerated(pos, chess960));
    ASSERT_TRUE(setPosition(fen, true));
    EXPECT_TRUE(isGenerated(pos, chess960));
    EXPECT_FALSE(isGenerated(pos, standard));
    // The right rook's file only.
    EXPECT_FALSE(isGenerated(pos, packChess960Castling(4, g1, f1)));
}

TEST_F(Chess960, NumbersTheStartPositions) {
    struct Case {
        int number;
        const char* rank;
    };
    const Case cases[] = {
        {0, "BBQNNRKR"},
        {1, "BQNBNRKR"},
        {518, "RNBQKBNR"},
        {959, "RKRNNQBB"},
    };
    for (const Case& c : cases) {
        char rank[9];
        ASSERT_TRUE(chess960BackRank(c.number, rank));
        EXPECT_STREQ(c.rank, rank) << c.number;
        EXPECT_EQ(c.number, chess960Number(c.rank));
    }
    char rank[9] = "unused";
    EXPECT_FALSE(chess960BackRank(-1, rank));
    EXPECT_FALSE(chess960BackRank(kChess960PositionCount, rank));
    EXPECT_STREQ("unused", rank);
    EXPECT_EQ(-1, chess960Number("RNBKQNBR"));

    char fen[kChess960FenLength + 1];
    ASSERT_TRUE(chess960StartFen(kStandardChess960Number, fen));
    EXPECT_STREQ(builtinPositions[0], fen);
}

// All 960 are different, have their bishops on squares of both colours and
// the king between the rooks, and import with all four rights.
TEST_F(Chess960, EveryStartPositionIsOneOfTheRules) {
    std::set<std::string> seen;
    for (int n = 0; n < kChess960PositionCount; ++n) {
        char rank[9];
        ASSERT_TRUE(chess960BackRank(n, rank));
        const std::string r(rank);
        seen.insert(r);
        const std::size_t b1st = r.find('B'), b2nd = r.rfind('B'), king = r.find('K');
        EXPECT_EQ(1u, (b2nd - b1st) % 2) << r;
        EXPECT_LT(r.find('R'), king) << r;
        EXPECT_GT(r.rfind('R'), king) << r;
        char fen[kChess960FenLength + 1];
        ASSERT_TRUE(chess960StartFen(n, fen));
        ASSERT_TRUE(setPosition(fen, true)) << fen;
        EXPECT_EQ(15, pos.castling) << fen;
    }
    EXPECT_EQ(std::size_t(kChess960PositionCount), seen.size());
}

}  // namespace
