// Attack tables, the two move generators with their ordering scores, make move
// and take back, and moves as coordinate text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/output/movetext.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/ordering.h"
#include "search/tt.h"
#include "tests/fixtures.h"
#include "tests/movelists.h"
#include "tests/walk.h"

namespace {

class AttackTables : public MoveListTest {};
class MoveGenerator : public MoveListTest {};
class CaptureGenerator : public MoveListTest {};
class MakeMove : public MoveListTest {};
class MoveText : public MoveListTest {};

// ---------------------------------------------------------------------------
// Helpers.

void setUp(const char* fen) { ASSERT_TRUE(setPosition(fen)) << fen; }

// A record no game can reach, such as a wall of pawns on the last rank.
void setUpRecord(const char* fen) { ASSERT_TRUE(setRecord(fen)) << fen; }

int countSquares(Bitboard b) { return popCount(b); }

// Every derived field of the position agrees with its pieces.
void expectConsistent() {
    const Position& p = pos;
    ASSERT_EQ(0u, p.pieces[0][White] & p.pieces[0][Black]);
    for (int c = White; c <= Black; ++c) {
        Bitboard all = 0;
        int material = 0;
        for (int piece = Pawn; piece <= King; ++piece) {
            ASSERT_EQ(0u, all & p.pieces[piece][c]);
            all |= p.pieces[piece][c];
            if (piece != King) material += countSquares(p.pieces[piece][c]) * pieceValue[piece];
        }
        EXPECT_EQ(all, p.pieces[0][c]);
        EXPECT_EQ(material, p.material[c]);
        EXPECT_EQ(squareBit[p.kingSquare[c]], p.pieces[King][c]);
    }
    EXPECT_EQ(computeKey(p), p.key);
    EXPECT_EQ(squareAttacked(p, p.kingSquare[p.side], p.side ^ 1, occupancy(pos)), bool(p.inCheck));
}

struct Snapshot {
    Position record;
    Snapshot() { std::memcpy(&record, &pos, sizeof pos); }
    bool unchanged() const { return std::memcmp(&record, &pos, sizeof pos) == 0; }
};

// ---------------------------------------------------------------------------
// Attack tables.

// Reference attacks: walks each ray square by square.
Bitboard rayWalk(int sq, Bitboard occ, bool diagonal) {
    static const int kDiagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int kStraight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int(*dirs)[2] = diagonal ? kDiagonal : kStraight;
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        for (int r = sq / 8 + dirs[d][0], f = sq % 8 + dirs[d][1]; r >= 0 && r < 8 && f >= 0 && f < 8;
             r += dirs[d][0], f += dirs[d][1]) {
            Bitboard b = Bitboard(1) << (8 * r + f);
            result |= b;
            if (occ & b) break;
        }
    }
    return result;
}

TEST_F(AttackTables, SlidingLookupsMatchARayWalk) {
    std::uint64_t seed = 0x243F6A8885A308D3ULL;
    auto next = [&seed]() {
        seed += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    for (int sq = 0; sq < 64; ++sq) {
        for (int i = 0; i < 300; ++i) {
            Bitboard occ;
            if (i == 0)
                occ = 0;
            else if (i == 1)
                occ = ~Bitboard(0);
            else if (i % 3 == 0)
                occ = next() & next();  // sparse
            else
                occ = next();
            ASSERT_EQ(rayWalk(sq, occ, true), bishopTargets(sq, occ)) << "bishop on " << sq << " occ " << occ;
            ASSERT_EQ(rayWalk(sq, occ, false), rookTargets(sq, occ)) << "rook on " << sq << " occ " << occ;
            ASSERT_EQ(rayWalk(sq, occ, true) | rayWalk(sq, occ, false), queenTargets(sq, occ));
        }
    }
}

TEST_F(AttackTables, SetsOfSquares) {
    struct Case {
        const char* name;
        Bitboard actual;
        Bitboard expected;
    };
    const Case cases[] = {
        {"rook a1, empty board", rookTargets(squareOf("a1"), 0), squares("b1 c1 d1 e1 f1 g1 h1 a2 a3 a4 a5 a6 a7 a8")},
        {"rook a1, piece on a4", rookTargets(squareOf("a1"), squares("a4")), squares("b1 c1 d1 e1 f1 g1 h1 a2 a3 a4")},
        {"rook e4, blockers e2 g4 e7", rookTargets(squareOf("e4"), squares("e2 g4 e7 a1 h8")),
         squares("e3 e2 e5 e6 e7 a4 b4 c4 d4 f4 g4")},
        {"bishop d4, empty board", bishopTargets(squareOf("d4"), 0), squares("a1 b2 c3 e5 f6 g7 h8 g1 f2 e3 c5 b6 a7")},
        {"bishop c1, blockers b2 d2", bishopTargets(squareOf("c1"), squares("b2 d2 c1")), squares("b2 d2")},
        {"queen h8, empty board", queenTargets(squareOf("h8"), 0),
         squares("a8 b8 c8 d8 e8 f8 g8 h1 h2 h3 h4 h5 h6 h7 a1 b2 c3 d4 e5 f6 g7")},
        {"knight a1", knightAttacks[squareOf("a1")], squares("b3 c2")},
        {"knight h8", knightAttacks[squareOf("h8")], squares("g6 f7")},
        {"knight e4", knightAttacks[squareOf("e4")], squares("d2 f2 c3 g3 c5 g5 d6 f6")},
        {"knight b7", knightAttacks[squareOf("b7")], squares("a5 c5 d6 d8")},
        {"king a1", kingAttacks[squareOf("a1")], squares("a2 b1 b2")},
        {"king e4", kingAttacks[squareOf("e4")], squares("d3 e3 f3 d4 f4 d5 e5 f5")},
        {"king h5", kingAttacks[squareOf("h5")], squares("g4 h4 g5 g6 h6")},
        {"white pawn a2", pawnAttacks[squareOf("a2")][White], squares("b3")},
        {"white pawn e4", pawnAttacks[squareOf("e4")][White], squares("d5 f5")},
        {"white pawn h8", pawnAttacks[squareOf("h8")][White], 0},
        {"black pawn h7", pawnAttacks[squareOf("h7")][Black], squares("g6")},
        {"black pawn a1", pawnAttacks[squareOf("a1")][Black], 0},
        {"black pawn e4", pawnAttacks[squareOf("e4")][Black], squares("d3 f3")},
        {"guard of e4 by black", pawnGuard[squareOf("e4")][Black], squares("d5 f5")},
        {"guard of e4 by white", pawnGuard[squareOf("e4")][White], squares("d3 f3")},
        {"guard of a1 by white", pawnGuard[squareOf("a1")][White], 0},
        {"guard of h4 by black", pawnGuard[squareOf("h4")][Black], squares("g5")},
        {"side neighbours a5", sideNeighbours[squareOf("a5")], squares("b5")},
        {"side neighbours h4", sideNeighbours[squareOf("h4")], squares("g4")},
        {"side neighbours e4", sideNeighbours[squareOf("e4")], squares("d4 f4")},
        {"passed mask e4 white", passedMask[squareOf("e4")][White], squares("d5 e5 f5 d6 e6 f6 d7 e7 f7 d8 e8 f8")},
        {"passed mask e4 black", passedMask[squareOf("e4")][Black], squares("d1 e1 f1 d2 e2 f2 d3 e3 f3")},
        {"passed mask a7 white", passedMask[squareOf("a7")][White], squares("a8 b8")},
        {"passed mask h2 black", passedMask[squareOf("h2")][Black], squares("g1 h1")},
        {"passed mask c8 white", passedMask[squareOf("c8")][White], 0},
        {"support mask e4 white", supportMask[squareOf("e4")][White], squares("d1 e1 f1 d2 e2 f2 d3 e3 f3 d4 f4")},
        {"support mask a5 black", supportMask[squareOf("a5")][Black], squares("a6 b6 a7 b7 a8 b8 b5")},
        {"neighbour files a1", neighbourFiles[squareOf("a1")], fileMask[1]},
        {"neighbour files e4", neighbourFiles[squareOf("e4")], fileMask[3] | fileMask[5]},
        {"neighbour files h6", neighbourFiles[squareOf("h6")], fileMask[6]},
        {"file a", fileMask[0], 0x0101010101010101ULL},
        {"file h", fileMask[7], 0x8080808080808080ULL},
        {"rank 1", rankMask[0], 0xFFULL},
        {"rank 8", rankMask[7], 0xFF00000000000000ULL},
        {"square bit 64", squareBit[64], 0},
        {"square bit h8", squareBit[63], 0x8000000000000000ULL},
        {"square bit a1", squareBit[0], 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual) << c.name;
}

TEST_F(AttackTables, Distances) {
    struct Case {
        const char* from;
        const char* to;
        int distance;
    };
    const Case cases[] = {
        {"a1", "h8", 7}, {"a1", "b1", 0}, {"a1", "b2", 1}, {"a1", "c1", 1}, {"e4", "e4", 0},
        {"a1", "h1", 3}, {"a8", "a1", 3}, {"e4", "g7", 2}, {"h8", "a1", 7}, {"d4", "e6", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.distance, distance[squareOf(c.from)][squareOf(c.to)]) << c.from << "-" << c.to;
}

TEST_F(AttackTables, LowestSquareScan) {
    const int firstEntries[8] = {63, 0, 58, 1, 59, 47, 53, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(firstEntries[i], bitIndex[i]) << i;
    EXPECT_EQ(63, lowestSquare(squares("h8")));
    EXPECT_EQ(0, lowestSquare(~Bitboard(0)));
    EXPECT_EQ(28, lowestSquare(squares("e4 h8 f5")));
    Bitboard b = squares("h8 a8 e4 b1");
    std::vector<int> visited;
    while (b) visited.push_back(popLowest(b));
    EXPECT_EQ((std::vector<int>{1, 28, 56, 63}), visited);
}

TEST_F(AttackTables, SquareAttacked) {
    struct Case {
        const char* fen;
        const char* square;
        int colour;
        bool attacked;
    };
    const Case cases[] = {
        // Pawns attack diagonally forward only.
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d5", White, true},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "e5", White, false},
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "d3", White, false},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "f4", Black, true},
        {"4k3/8/8/4p3/8/8/8/4K3 w - - 0 1", "f6", Black, false},
        {"4k3/8/8/p7/8/8/8/4K3 w - - 0 1", "h3", Black, false},
        // Knights and kings.
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "c3", White, true},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b3", White, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "f2", White, true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e3", White, false},
        // Sliders stop at the first piece.
        {"4k3/8/8/8/4r3/8/4P3/4K3 w - - 0 1", "e1", Black, false},
        {"4k3/8/8/8/4r3/8/4P3/4K3 w - - 0 1", "e2", Black, true},
        {"4k3/8/8/8/4r3/8/4P3/4K3 w - - 0 1", "a4", Black, true},
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "h8", Black, true},
        {"4k3/8/8/8/8/8/8/q3K3 w - - 0 1", "b3", Black, false},
        {"4k3/8/8/8/8/2b5/8/4K3 w - - 0 1", "e1", Black, true},
        {"4k3/8/8/8/8/2b5/8/4K3 w - - 0 1", "c1", Black, false},
        {"4k3/8/8/8/8/2b5/3P4/4K3 w - - 0 1", "e1", Black, false},
        // Colour matters.
        {"4k3/8/8/8/4r3/8/8/4K3 w - - 0 1", "e1", White, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        setUp(c.fen);
        EXPECT_EQ(c.attacked, squareAttacked(pos, squareOf(c.square), c.colour, occupancy(pos)));
    }
}

TEST_F(AttackTables, SquareAttackedUsesTheGivenOccupancy) {
    setUp("4k3/8/8/8/4r3/8/4P3/4K3 w - - 0 1");
    Bitboard occ = occupancy(pos);
    EXPECT_FALSE(squareAttacked(pos, squareOf("e1"), Black, occ));
    EXPECT_TRUE(squareAttacked(pos, squareOf("e1"), Black, occ & ~squares("e2")));
    EXPECT_FALSE(squareAttacked(pos, squareOf("e1"), Black, (occ & ~squares("e2")) | squares("e3")));
}

// ---------------------------------------------------------------------------
// Full generator: which moves, in which order.

TEST_F(MoveGenerator, StartPositionListsTwentyMovesInOrder) {
    ASSERT_TRUE(setBuiltinPosition(0));
    std::vector<Entry> list = generated(false);
    const std::vector<std::string> expected = {
        "b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3",
        "g2g3", "h2h3", "a2a4", "b2b4", "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4",
    };
    EXPECT_EQ(expected, textsOf(list));
    EXPECT_EQ(20, testStack.plyStart[1]);
    for (const Entry& e : list) EXPECT_EQ(0, e.score) << e.text;
    EXPECT_EQ(packMove(Knight, 1, 16), list[0].move);
    EXPECT_EQ(packMove(Knight, 6, 21), list[2].move);
    EXPECT_EQ(packMove(Pawn, 12, 20), list[8].move);
    EXPECT_EQ(packMove(Pawn, 12, 28), list[16].move);
}

TEST_F(MoveGenerator, GenerationOrderByPieceKindAndSquare) {
    struct Case {
        const char* fen;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
         {"b8a6", "b8c6", "g8f6", "g8h6", "a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6",
          "g7g6", "h7h6", "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5", "g7g5", "h7h5"}},
        {"3k4/8/8/8/8/8/4P3/4K3 w - -", {"e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4"}},
        // Pawn captures towards the h-file come before those towards the a-file.
        {"4k3/8/8/8/8/2p1p3/3P4/4K3 w - - 0 1", {"e1d1", "e1f1", "e1e2", "e1f2", "d2d3", "d2d4", "d2e3", "d2c3"}},
        // Knights, bishops, queens, king; each piece's targets from the lowest square up.
        {"1nbqk3/8/8/8/8/8/8/4K3 b - - 0 1",
         {"b8a6", "b8c6", "b8d7", "c8h3", "c8g4", "c8f5", "c8a6", "c8e6", "c8b7", "c8d7",
          "d8d1", "d8d2", "d8d3", "d8d4", "d8h4", "d8a5", "d8d5", "d8g5", "d8b6", "d8d6",
          "d8f6", "d8c7", "d8d7", "d8e7", "e8d7", "e8e7", "e8f7", "e8f8"}},
        // Rook, king, castling, single steps (a promotion gives four), en passant last.
        {"8/1P6/k7/2pP4/8/8/8/4K2R w K c6 0 1",
         {"h1f1", "h1g1", "h1h2", "h1h3", "h1h4", "h1h5",  "h1h6",  "h1h7",  "h1h8",  "e1d1", "e1f1",
          "e1d2", "e1e2", "e1f2", "e1g1", "d5d6", "b7b8q", "b7b8r", "b7b8b", "b7b8n", "d5c6"}},
        // Black promotions: pushes, then captures towards the h-file, then towards the a-file.
        {"4k3/8/8/8/8/8/1p1p4/2N4K b - - 0 1",
         {"e8d7",  "e8e7",  "e8f7",  "e8d8",  "e8f8",  "b2b1q", "b2b1r", "b2b1b", "b2b1n", "d2d1q", "d2d1r",
          "d2d1b", "d2d1n", "b2c1q", "b2c1r", "b2c1b", "b2c1n", "d2c1q", "d2c1r", "d2c1b", "d2c1n"}},
        // Blocked pawns: no single or double step through a piece.
        {"4k3/8/8/8/8/4n3/3pP3/3K4 w - - 0 1", {"d1c1", "d1e1", "d1c2", "d1d2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        EXPECT_EQ(c.moves, textsOf(generated(false)));
    }
}

TEST_F(MoveGenerator, MoveWordsCarryPieceCapturedAndPromotionFields) {
    struct Case {
        const char* fen;
        const char* text;
        Move word;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", packMove(King, 4, 6)},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", packMove(King, 4, 2)},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", packMove(King, 60, 62)},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", packMove(King, 60, 58)},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", packMove(Rook, 0, 56, Rook)},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", packMove(Pawn, 36, 43, EnPassantPawn)},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", packMove(Pawn, 28, 19, EnPassantPawn)},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", packMove(Pawn, 52, 60, 0, Queen)},
        {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", packMove(Pawn, 52, 59, Rook, Knight)},
        {"4k3/8/8/3q4/8/8/8/3QK3 w - - 0 1", "d1d5", packMove(Queen, 3, 35, Queen)},
        {"4k3/8/8/3b4/8/8/8/3QK3 w - - 0 1", "d1d5", packMove(Queen, 3, 35, Bishop)},
        {"4k3/8/8/3n4/8/8/8/3QK3 w - - 0 1", "d1d5", packMove(Queen, 3, 35, Knight)},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", packMove(King, 4, 11, Pawn)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        setUp(c.fen);
        EXPECT_EQ(c.word, entryFor(c.text).move);
    }
}

struct CastlingCase {
    const char* fen;
    bool kingSide, queenSide;
};

// Whether the generator lists each castling move of the side to move.
void expectCastling(const CastlingCase& c, const char* kingSideMove, const char* queenSideMove) {
    SCOPED_TRACE(c.fen);
    setUp(c.fen);
    std::vector<std::string> texts = textsOf(generated(false));
    auto has = [&texts](const char* t) {
        for (const std::string& s : texts)
            if (s == t) return true;
        return false;
    };
    EXPECT_EQ(c.kingSide, has(kingSideMove));
    EXPECT_EQ(c.queenSide, has(queenSideMove));
}

TEST_F(MoveGenerator, CastlingNeedsRightsEmptyAndUnattackedSquares) {
    const CastlingCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1", true, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
        // In check: neither wing.
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false},
        {"4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1", false, false},
        // An attacked square on the king's path.
        {"5rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},
        {"6rk/7p/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},
        {"3r2k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"2r3k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"4k3/8/8/8/8/4n3/8/R3K2R w KQ - 0 1", false, false},
        {"4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1", false, false},
        // An attacked b1 does not matter, an attacked rook neither.
        {"1r4k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        {"r5kr/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        // Occupied squares between king and rook.
        {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/R2QKB1R w KQ - 0 1", false, false},
        {"4k3/8/8/8/8/8/8/1n2K2R w KQ - 0 1", true, false},
    };
    for (const CastlingCase& c : cases) expectCastling(c, "e1g1", "e1c1");
}

TEST_F(MoveGenerator, BlackCastlingMirrorsWhite) {
    const CastlingCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", true, true}, {"r3k2r/8/8/8/8/8/8/R3K2R b KQ - 0 1", false, false},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", false, true},   {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", true, false},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", true, true},   {"r3k2r/8/8/8/8/8/8/4R1K1 b kq - 0 1", false, false},
        {"r3k2r/8/8/8/8/8/8/6KB b kq - 0 1", true, true},     {"r3k2r/8/8/8/1B6/8/8/6K1 b kq - 0 1", false, true},
        {"r3k2r/8/8/8/8/7B/8/6K1 b kq - 0 1", true, false},   {"r3k2r/8/8/B7/8/8/8/6K1 b kq - 0 1", true, false},
        {"r3k2r/8/8/4B3/8/8/8/6K1 b kq - 0 1", true, true},
    };
    for (const CastlingCase& c : cases) expectCastling(c, "e8g8", "e8c8");
}

TEST_F(MoveGenerator, SideWithoutPseudoLegalMovesGetsAnEmptyList) {
    // White's king is walled in by its own pawns, none of which can move.
    const char* fens[] = {
        "k5PP/6PP/6PP/6PP/6PP/6PP/6PP/6PK w - - 0 1",
        "kp6/pp6/pp6/pp6/pp6/pp6/pp6/pp5K b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setUpRecord(fen);
        for (int p : {0, 5}) {
            testStack.plyStart[p] = 37 * p;
            EXPECT_EQ(0, generateTestMoves(p));
            EXPECT_EQ(testStack.plyStart[p], testStack.plyStart[p + 1]);
            testStack.plyStart[p + 1] = -1;
            EXPECT_EQ(0, generateTestCaptures(p));
            EXPECT_EQ(testStack.plyStart[p], testStack.plyStart[p + 1]);
        }
    }
}

TEST_F(MoveGenerator, ListsOfDifferentLevelsFollowEachOther) {
    ASSERT_TRUE(setBuiltinPosition(0));
    ASSERT_EQ(20, generateTestMoves(0));
    ASSERT_TRUE(play(packMove(Pawn, 12, 28)));
    ASSERT_EQ(20, generateTestMoves(1));
    EXPECT_EQ(20, testStack.plyStart[1]);
    EXPECT_EQ(40, testStack.plyStart[2]);
    EXPECT_EQ("b8a6", textOf(testStack.moves[20].move));
    // Level 0's list is still intact.
    EXPECT_EQ("b1a3", textOf(testStack.moves[0].move));
    EXPECT_EQ("h2h4", textOf(testStack.moves[19].move));
}

// ---------------------------------------------------------------------------
// Capture generator.

TEST_F(CaptureGenerator, StartPositionHasNone) {
    ASSERT_TRUE(setBuiltinPosition(0));
    ASSERT_EQ(20, generateTestMoves(0));
    EXPECT_EQ(0, generateTestCaptures(1));
    EXPECT_EQ(testStack.plyStart[1], testStack.plyStart[2]);
}

TEST_F(CaptureGenerator, ListsAndScores) {
    struct Expected {
        const char* text;
        int score;
    };
    struct Case {
        const char* fen;
        std::vector<Expected> moves;
    };
    const Case cases[] = {
        // A lone promotion push: four moves.
        {"7k/4P3/8/8/8/8/8/K7 w - - 0 1", {{"e7e8q", 600000}, {"e7e8r", -4}, {"e7e8b", -3}, {"e7e8n", -2}}},
        // En passant is a capture, the double step is not.
        {"4k3/8/8/3pP3/8/8/1P6/4K3 w - d6 0 1", {{"e5d6", 1000009}}},
        // The king's capture of a defended piece is listed.
        {"4k3/8/8/8/8/4b3/3n4/4K3 w - - 0 1", {{"e1d2", 1000014}}},
        // Blocked promotion push: no move.
        {"4k2n/7P/8/8/8/8/8/K7 w - - 0 1", {}},
        // Piece captures by kind, then promotion pushes, then pawn captures towards h, then towards
        // a.
        {"r1b4k/1P5p/3pqnp1/4Pp2/3N4/1B5Q/8/5R1K w - - 0 1",
         {{"d4f5", -20},     {"d4e6", 1000048},  {"b3e6", 1000047}, {"f1f5", -40}, {"h3f5", -50},
          {"h3h7", 1000005}, {"b7b8q", 600000},  {"b7b8r", -4},     {"b7b8b", -3}, {"b7b8n", -2},
          {"e5f6", 1000019}, {"b7c8q", 1600029}, {"b7c8r", -4},     {"b7c8b", -3}, {"b7c8n", -2},
          {"e5d6", 1000009}, {"b7a8q", 1600039}, {"b7a8r", -4},     {"b7a8b", -3}, {"b7a8n", -2}}},
        // Black: the pawn on the second rank promotes downwards.
        {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1",
         {{"a2a1q", 600000},
          {"a2a1r", -4},
          {"a2a1b", -3},
          {"a2a1n", -2},
          {"a2b1q", 1600019},
          {"a2b1r", -4},
          {"a2b1b", -3},
          {"a2b1n", -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        std::vector<Entry> list = generated(true);
        ASSERT_EQ(c.moves.size(), list.size()) << testing::PrintToString(textsOf(list));
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(c.moves[i].text, list[i].text) << i;
            EXPECT_EQ(c.moves[i].score, list[i].score) << c.moves[i].text;
        }
    }
}

TEST_F(CaptureGenerator, CaptureDetailsOfTheListedMoves) {
    setUp("4k3/8/8/3pP3/8/8/1P6/4K3 w - d6 0 1");
    std::vector<Entry> list = generated(true);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(packMove(Pawn, 36, 43, EnPassantPawn), list[0].move);

    setUp("4k3/8/8/8/8/4b3/3n4/4K3 w - - 0 1");
    list = generated(true);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(packMove(King, 4, 11, Knight), list[0].move);
    Snapshot before;
    EXPECT_FALSE(play(list[0].move));
    EXPECT_TRUE(before.unchanged());
}

TEST_F(CaptureGenerator, SameMovesAndScoresAsTheFullGeneratorsTacticalMoves) {
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        testOrder = MoveOrder{};
        // Some history and killers, so that the scoring is exercised fully.
        for (int f = 0; f < 64; ++f)
            for (int t = 0; t < 64; ++t) testOrder.history[f][t] = (f * 7 + t * 13) % 50;
        std::vector<Entry> all = generated(false);
        ASSERT_FALSE(all.empty());
        testOrder.killers[0][0] = all[all.size() / 2].move;
        testOrder.killers[0][1] = all.back().move;
        all = generated(false);
        std::vector<Entry> tactical;
        for (const Entry& e : all)
            if (moveCaptured(e.move) || movePromotion(e.move)) tactical.push_back(e);
        std::vector<Entry> captures = generated(true);
        ASSERT_EQ(tactical.size(), captures.size());
        for (const Entry& t : tactical) {
            bool found = false;
            for (const Entry& c : captures)
                if (c.move == t.move) {
                    found = true;
                    EXPECT_EQ(t.score, c.score) << t.text;
                }
            EXPECT_TRUE(found) << t.text;
        }
    }
}

// The capture generator and the quiet one together give the full list, each move once.
TEST_F(CaptureGenerator, WithTheQuietMovesTheyMakeTheWholeList) {
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        walkPositions(2, 0, [](int level) {
            MoveEntry all[kMaxMovesPerPly], split[2 * kMaxMovesPerPly];
            const int count = generateMoves(pos, all);
            const int captures = generateCaptures(pos, split);
            const int quiets = generateQuiets(pos, split + captures);
            std::vector<Move> whole, parts;
            for (int i = 0; i < count; ++i) whole.push_back(all[i].move);
            for (int i = 0; i < captures + quiets; ++i) {
                const Move m = split[i].move;
                EXPECT_EQ(i < captures, moveCaptured(m) != 0 || movePromotion(m) != 0) << textOf(m);
                parts.push_back(m);
            }
            std::sort(whole.begin(), whole.end());
            std::sort(parts.begin(), parts.end());
            EXPECT_EQ(whole, parts) << "level " << level;
        });
    }
}

// Whether a word is one of the generated moves is read from the board: asked
// about every move generated anywhere a ply from the built-in positions, and
// about each with its captured and promotion fields changed, it answers as the
// generated list does in every one of those positions (castling through or out
// of check, en passant, promotions, blocked steps and slides, a piece of the
// other side).
TEST_F(MoveGenerator, IsGeneratedAnswersAsTheList) {
    std::vector<Move> words;
    // Promotions with and without a capture, both sides' en passant and castling.
    const char* const more[] = {
        "r1n1k3/1P4P1/8/8/8/8/1p4p1/R1N1K2R w KQq - 0 1",
        "r1n1k3/1P4P1/8/8/8/8/1p4p1/R1N1K2R b KQq - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
        "4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
    };
    std::vector<Position> seen;
    for (int n = 0; n < kBuiltinPositionCount + int(std::size(more)); ++n) {
        ASSERT_TRUE(n < kBuiltinPositionCount ? setBuiltinPosition(n) : setPosition(more[n - kBuiltinPositionCount]));
        walkPositions(1, 0, [&](int) {
            seen.push_back(pos);
            MoveEntry moves[kMaxMovesPerPly];
            const int count = generateMoves(pos, moves);
            for (int i = 0; i < count; ++i) {
                const Move m = moves[i].move & ((Move(1) << 15) - 1);  // piece, from, to
                for (Move field = 0; field < 8; ++field) {
                    words.push_back(m | (field << 15) | (Move(movePromotion(moves[i].move)) << 18));
                    words.push_back(m | (Move(moveCaptured(moves[i].move)) << 15) | (field << 18));
                }
            }
        });
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    int generatedSeen = 0;
    for (std::size_t n = 0; n < seen.size(); ++n) {
        const Position& p = seen[n];
        MoveEntry moves[kMaxMovesPerPly];
        const int count = generateMoves(p, moves);
        std::vector<Move> list;
        for (int i = 0; i < count; ++i) list.push_back(moves[i].move);
        std::sort(list.begin(), list.end());
        for (const Move m : list) ASSERT_TRUE(isGenerated(p, m)) << "position " << n << " " << textOf(m);
        for (const Move m : words) {
            const bool listed = std::binary_search(list.begin(), list.end(), m);
            generatedSeen += listed;
            ASSERT_EQ(isGenerated(p, m), listed) << "position " << n << " " << textOf(m) << " word " << m;
        }
        for (const Move m : {Move(0), packMove(NoPiece, 12, 28), packMove(7, 12, 28)}) EXPECT_FALSE(isGenerated(p, m));
    }
    EXPECT_GT(generatedSeen, 0);
}

// The key told before a move is the key the move makes: captures, en passant
// (taken and left), castling and the rights it loses, promotions, over every
// position three plies from the built-in ones.
TEST_F(MoveGenerator, KeyAfterIsTheKeyTheMoveMakes) {
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        walkPositions(3, 0, [](int) {
            MoveEntry moves[kMaxMovesPerPly];
            const int count = generateMoves(pos, moves);
            for (int i = 0; i < count; ++i) {
                const Move m = moves[i].move;
                const HashKey told = keyAfter(pos, m);
                if (!play(m)) continue;
                EXPECT_EQ(told, pos.key) << textOf(m);
                EXPECT_EQ(pos.key, computeKey(pos)) << textOf(m);
                ASSERT_TRUE(undo());
            }
        });
    }
}

// In check, the moves kept as answers include every legal move, and every move
// dropped is illegal. The positions walked include double checks, checks that
// en passant answers and checks by a pawn; the built-in positions and their
// replies add many more.
TEST_F(MoveGenerator, CheckAnswersKeepEveryLegalMove) {
    const struct {
        const char* fen;
        bool onlyKing;  // a double check
    } checks[] = {
        {"4k3/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", false},   // a rook next to the king: take it or step aside
        {"4k3/8/8/b7/8/8/8/R3K2R w KQ - 0 1", false},    // a bishop from afar: block, or move the king
        {"4k3/8/8/8/1b6/5n2/8/R3K2R w KQ - 0 1", true},  // knight and bishop
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", false},    // the pawn that stepped twice: en passant
        {"3k4/8/8/8/8/8/8/r3K3 w - - 0 1", false},       // a rook along the rank
        {"4k3/8/8/8/8/5n2/8/4K3 w - - 0 1", false},      // a knight
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", false},      // a pawn
    };
    auto check = [](int) {
        if (!pos.inCheck) return;
        MoveEntry moves[kMaxMovesPerPly];
        const int count = generateMoves(pos, moves);
        MoveEntry kept[kMaxMovesPerPly];
        std::memcpy(kept, moves, sizeof moves);
        const int keptCount = keepCheckAnswers(pos, kept, count);
        for (int i = 0, j = 0; i < count; ++i) {
            const Move m = moves[i].move;
            const bool wasKept = j < keptCount && kept[j].move == m;
            if (wasKept) {
                ++j;
            } else {
                EXPECT_FALSE(isLegal(pos, m)) << textOf(m) << " was dropped but is legal";
            }
        }
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(setPosition(c.fen));
        ASSERT_TRUE(pos.inCheck);
        if (c.onlyKing) {
            MoveEntry moves[kMaxMovesPerPly];
            const int kept = keepCheckAnswers(pos, moves, generateMoves(pos, moves));
            for (int i = 0; i < kept; ++i) EXPECT_EQ(movePiece(moves[i].move), King) << textOf(moves[i].move);
        }
        walkPositions(2, 0, check);
    }
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        walkPositions(3, 0, check);
    }
}

// ---------------------------------------------------------------------------
// Make move and take back.

// Makes every generated move, checks the new record, goes one ply deeper, and
// checks that take back restores the record byte for byte.
void exploreAndCheck(int depth, int level) {
    int n = generateTestMoves(level);
    for (int i = testStack.plyStart[level]; i < testStack.plyStart[level] + n; ++i) {
        Move m = testStack.moves[i].move;
        Snapshot before;
        int mover = pos.side;
        if (!play(m)) {
            ASSERT_TRUE(before.unchanged()) << "rejected " << textOf(m);
            continue;
        }
        SCOPED_TRACE("after " + textOf(m));
        EXPECT_EQ(before.record.movesMade + 1, pos.movesMade);
        EXPECT_EQ(mover ^ 1, pos.side);
        EXPECT_FALSE(squareAttacked(pos, pos.kingSquare[mover], mover ^ 1, occupancy(pos)));
        EXPECT_EQ(0, std::memcmp(&before.record, testBoard.undo - 1, sizeof pos));
        expectConsistent();
        if (depth > 1) exploreAndCheck(depth - 1, level + 1);
        ASSERT_TRUE(undo());
        ASSERT_TRUE(before.unchanged()) << "take back of " << textOf(m);
    }
}

TEST_F(MakeMove, EveryMoveOfEveryBuiltinPositionKeepsTheRecordExact) {
    for (int n = 0; n < kBuiltinPositionCount; ++n) {
        SCOPED_TRACE("entry " + std::to_string(n));
        ASSERT_TRUE(setBuiltinPosition(n));
        exploreAndCheck(2, 0);
    }
}

TEST_F(MakeMove, LegalityTest) {
    struct Case {
        const char* what;
        const char* fen;
        const char* move;
        bool legal;
    };
    const Case cases[] = {
        {"knight pinned on the file", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", false},
        {"bishop pinned, leaves the line", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1", "f2e3", false},
        {"bishop pinned, along the line", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1", "f2g3", true},
        {"bishop pinned, takes the pinner", "4k3/8/8/8/7q/8/5B2/4K3 w - - 0 1", "f2h4", true},
        {"rook pinned, along the file", "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},
        {"rook pinned, takes the pinner", "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", true},
        {"rook pinned, leaves the file", "4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", false},
        {"pawn pinned diagonally", "4k3/8/8/1b6/8/8/4P3/5K2 w - - 0 1", "e2e3", false},
        {"pawn pinned diagonally, double step", "4k3/8/8/1b6/8/8/4P3/5K2 w - - 0 1", "e2e4", false},
        {"black knight pinned", "4k3/8/2n5/8/Q7/8/8/4K3 b - - 0 1", "c6e5", false},
        {"king into an attacked rank", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1e2", false},
        {"king along the first rank", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1d1", true},
        {"king next to the enemy king", "8/8/8/8/8/3k4/8/4K3 w - - 0 1", "e1e2", false},
        {"king out of check", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1e2", true},
        {"king along the checking ray", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1f1", false},
        {"king towards the checker", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d1", false},
        {"king takes a defended piece", "4k3/8/8/8/8/4b3/3n4/4K3 w - - 0 1", "e1d2", false},
        {"king takes an undefended piece", "4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", true},
        {"piece move ignoring check", "4k3/8/8/8/8/8/8/r3K1N1 w - - 0 1", "g1f3", false},
        {"piece move off the checking rank", "4k3/8/8/8/8/8/8/r3K1N1 w - - 0 1", "g1e2", false},
        {"piece blocks the check", "4k3/8/8/8/8/4N3/8/r3K3 w - - 0 1", "e3d1", true},
        {"piece next to the checking ray", "4k3/8/8/8/8/4N3/8/r3K3 w - - 0 1", "e3c2", false},
        {"rook move that leaves the check", "4k3/8/8/8/8/8/8/r3K2R w - - 0 1", "h1f1", false},
        {"knight takes the checker", "4k3/8/8/8/8/8/2N5/r3K3 w - - 0 1", "c2a1", true},
        {"knight ignores the checker", "4k3/8/8/8/8/8/2N5/r3K3 w - - 0 1", "c2e3", false},
        {"knight blocks the rank check", "4k3/8/8/8/8/8/1N6/r3K3 w - - 0 1", "b2d1", true},
        {"en passant exposes the king on the rank", "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "e5d6", false},
        {"the push beside it is legal", "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "e5e6", true},
        {"en passant removes the checking pawn", "8/8/8/3pP3/4K3/8/8/4k3 w - d6 0 1", "e5d6", true},
        {"black en passant exposes the king", "4K3/8/8/8/R2Pp2k/8/8/8 b - d3 0 1", "e4d3", false},
        {"en passant by a diagonally pinned pawn", "8/6b1/8/3pP3/8/2K5/8/7k w - d6 0 1", "e5d6", false},
        {"push of a diagonally pinned pawn", "8/6b1/8/3pP3/8/2K5/8/7k w - d6 0 1", "e5e6", false},
        {"en passant along the pin line", "7k/5b2/8/3Pp3/8/8/K7/8 w - e6 0 1", "d5e6", true},
        {"push off the pin line", "7k/5b2/8/3Pp3/8/8/K7/8 w - e6 0 1", "d5d6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen + " " + c.move);
        setUp(c.fen);
        Entry e = entryFor(c.move);
        ASSERT_NE(0u, e.move);
        Snapshot before;
        bool legal = play(e.move);
        EXPECT_EQ(c.legal, legal);
        if (legal) {
            expectConsistent();
            EXPECT_TRUE(undo());
        }
        EXPECT_TRUE(before.unchanged());
        EXPECT_EQ(0, pos.movesMade);
    }
}

TEST_F(MakeMove, CastlingMovesTheRookAndClearsTheMoversRights) {
    struct Case {
        const char* fen;
        const char* move;
        const char* king;
        const char* rookFrom;
        const char* rookTo;
        int castling;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "g1", "h1", "f1", 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "c1", "a1", "d1", 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "g8", "h8", "f8", 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "c8", "a8", "d8", 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk - 0 1", "e1g1", "g1", "h1", "f1", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUp(c.fen);
        int s = pos.side;
        ASSERT_TRUE(play(entryFor(c.move).move));
        EXPECT_EQ(squareOf(c.king), pos.kingSquare[s]);
        EXPECT_TRUE(pos.pieces[Rook][s] & squareBit[squareOf(c.rookTo)]);
        EXPECT_FALSE(pos.pieces[Rook][s] & squareBit[squareOf(c.rookFrom)]);
        EXPECT_FALSE(pos.pieces[0][s] & squareBit[squareOf(c.rookFrom)]);
        EXPECT_EQ(2, countSquares(pos.pieces[Rook][s]));
        EXPECT_EQ(c.castling, pos.castling);
        EXPECT_EQ(1, pos.fifty);
        expectConsistent();
    }
}

TEST_F(MakeMove, CastlingRightsClearedByCornerSquares) {
    struct Case {
        const char* fen;
        const char* move;
        int castling;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1", "b2h8", 11},
        {"r3k2r/8/1N6/8/8/8/8/R3K2R w KQkq - 0 1", "b6a8", 7},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 13},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 14},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", 10},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 5},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 10},
        {"r3k2r/8/8/8/8/8/1b6/R3K2R b KQkq - 0 1", "b2a1", 13},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a7", 7},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8f8", 3},
        {"r3k2r/8/8/8/8/8/P7/R3K2R w KQkq - 0 1", "a2a3", 15},
        // Anything arriving on a corner clears its right, even with the rook long
        // gone (records only: set-up drops the rights of a rook that is not home).
        {"4k3/8/8/8/8/6N1/8/4K3 w KQkq - 0 1", "g3h1", 14},
        {"4k3/8/6N1/8/8/8/8/4K3 w KQkq - 0 1", "g6h8", 11},
        {"4k3/8/8/8/8/8/6N1/4K3 b KQkq - 0 1", "e8f7", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUpRecord(c.fen);
        ASSERT_TRUE(play(entryFor(c.move).move));
        EXPECT_EQ(c.castling, pos.castling);
        expectConsistent();
    }
}

TEST_F(MakeMove, EnPassantSquareAfterADoubleStep) {
    struct Case {
        const char* fen;
        const char* move;
        int epSquare;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 64},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", 20},
        {"4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1", "e2e4", 20},
        {"4k3/8/8/8/3P4/8/4P3/4K3 w - - 0 1", "e2e4", 64},
        {"4k3/8/8/8/3n4/8/4P3/4K3 w - - 0 1", "e2e4", 64},
        {"4k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1", "e2e3", 64},
        // h4 and a5 are neighbours in numbering only.
        {"4k3/8/8/p7/8/8/7P/4K3 w - - 0 1", "h2h4", 64},
        {"4k3/8/8/8/6p1/8/7P/4K3 w - - 0 1", "h2h4", 23},
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", "e7e5", 44},
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", 64},
        {"4k3/7p/P7/8/8/8/8/4K3 b - - 0 1", "h7h5", 64},
        {"4k3/p7/8/1P6/8/8/8/4K3 b - - 0 1", "a7a5", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUp(c.fen);
        ASSERT_TRUE(play(entryFor(c.move).move));
        EXPECT_EQ(c.epSquare, pos.epSquare);
        expectConsistent();
    }
}

TEST_F(MakeMove, EnPassantSquareLastsOneMove) {
    setUp("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(play(entryFor("e2e4").move));
    ASSERT_EQ(20, pos.epSquare);
    HashKey withSquare = pos.key;
    ASSERT_TRUE(play(entryFor("e8e7").move));
    EXPECT_EQ(64, pos.epSquare);
    expectConsistent();
    ASSERT_TRUE(undo());
    EXPECT_EQ(withSquare, pos.key);
    // The capture itself removes the pawn behind the en passant square.
    ASSERT_TRUE(play(entryFor("d4e3").move));
    EXPECT_EQ(0u, pos.pieces[Pawn][White]);
    EXPECT_EQ(squareBit[squareOf("e3")], pos.pieces[Pawn][Black]);
    EXPECT_EQ(0, pos.material[White]);
    EXPECT_EQ(64, pos.epSquare);
    expectConsistent();
}

TEST_F(MakeMove, MaterialAfterPromotionsAndCaptures) {
    struct Case {
        const char* fen;
        const char* move;
        int whiteMaterial, blackMaterial;
        int piece;  // what stands on the target square afterwards (mover's colour)
    };
    const Case cases[] = {
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1200, 0, Queen},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 400, 0, Knight},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", 600, 600, Rook},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", 400, 600, Bishop},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1q", 0, 1200, Queen},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2b1n", 600, 400, Knight},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100, 0, Pawn},
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100, 0, Pawn},
        {"4k3/8/8/3q4/8/8/8/3RK3 b - - 0 1", "d5d1", 0, 1200, Queen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        setUp(c.fen);
        int s = pos.side;
        Move m = entryFor(c.move).move;
        ASSERT_TRUE(play(m));
        EXPECT_EQ(c.whiteMaterial, pos.material[White]);
        EXPECT_EQ(c.blackMaterial, pos.material[Black]);
        EXPECT_EQ(c.piece, pieceOn(pos, moveTo(m), s));
        EXPECT_EQ(0, pieceOn(pos, moveTo(m), s ^ 1));
        EXPECT_EQ(0, pos.fifty);
        expectConsistent();
    }
}

TEST_F(MakeMove, CountersAlongAGame) {
    struct Step {
        const char* move;
        int fifty, moveNumber, epSquare;
    };
    struct Case {
        const char* fen;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         {{"e2e4", 0, 1, 64},
          {"c7c5", 0, 2, 64},
          {"g1f3", 1, 2, 64},
          {"b8c6", 2, 3, 64},
          {"f1b5", 3, 3, 64},
          {"c5c4", 0, 4, 64},
          {"b2b4", 0, 4, 17},
          {"c4b3", 0, 5, 64}}},
        {"4k3/n7/8/8/8/8/4P3/R3K3 w - - 7 12",
         {{"a1a2", 8, 12, 64},
          {"e8d8", 9, 13, 64},
          {"a2a7", 0, 13, 64},
          {"d8c8", 1, 14, 64},
          {"e2e4", 0, 14, 64},
          {"c8d8", 1, 15, 64}}},
        {"4k3/8/8/8/8/8/8/4K3 b - - 3 20", {{"e8e7", 4, 21, 64}, {"e1e2", 5, 21, 64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        int made = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.move);
            ASSERT_TRUE(play(entryFor(s.move).move));
            ++made;
            EXPECT_EQ(s.fifty, pos.fifty);
            EXPECT_EQ(s.moveNumber, pos.moveNumber);
            EXPECT_EQ(s.epSquare, pos.epSquare);
            EXPECT_EQ(made, pos.movesMade);
            expectConsistent();
        }
    }
}

TEST_F(MakeMove, TakeBackWalksBackToTheImportAndNoFurther) {
    ASSERT_TRUE(setBuiltinPosition(1));
    std::vector<Snapshot> snapshots;
    for (const char* move : {"e1g1", "e8c8", "d5e6", "h3g2", "e6f7"}) {
        snapshots.emplace_back();
        ASSERT_TRUE(play(entryFor(move).move)) << move;
    }
    ASSERT_EQ(5, pos.movesMade);
    while (!snapshots.empty()) {
        ASSERT_TRUE(undo());
        EXPECT_TRUE(snapshots.back().unchanged()) << "after taking back to ply " << snapshots.size() - 1;
        snapshots.pop_back();
    }
    Snapshot atImport;
    EXPECT_FALSE(undo());
    EXPECT_TRUE(atImport.unchanged());
    EXPECT_EQ(0, pos.movesMade);
}

TEST_F(MakeMove, NullMove) {
    struct Case {
        const char* fen;
        int moveNumberAfter;
    };
    const Case cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 30", 30},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 7 30", 31},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 9", 10},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        setUp(c.fen);
        Snapshot before;
        makeNullMove(testBoard);
        EXPECT_EQ(before.record.side ^ 1, pos.side);
        EXPECT_EQ(64, pos.epSquare);
        EXPECT_EQ(0, pos.fifty);
        EXPECT_EQ(c.moveNumberAfter, pos.moveNumber);
        EXPECT_EQ(1, pos.movesMade);
        EXPECT_EQ(before.record.castling, pos.castling);
        EXPECT_EQ(before.record.inCheck, pos.inCheck);
        EXPECT_EQ(0, std::memcmp(before.record.pieces, pos.pieces, sizeof pos.pieces));
        EXPECT_EQ(0, std::memcmp(before.record.material, pos.material, sizeof pos.material));
        EXPECT_EQ(computeKey(pos), pos.key);
        EXPECT_TRUE(undo());
        EXPECT_TRUE(before.unchanged());
    }
}

// ---------------------------------------------------------------------------
// Move text.

TEST_F(MoveText, ParseUserMove) {
    struct Case {
        const char* fen;
        const char* word;
        Move move;
    };
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* promotion = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const char* castling = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* pinned = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
    const Case cases[] = {
        {start, "e2e4", packMove(Pawn, 12, 28)},
        {start, "g1f3", packMove(Knight, 6, 21)},
        {start, "b1a3", packMove(Knight, 1, 16)},
        {start, "e2e3", packMove(Pawn, 12, 20)},
        {start, "e2e5", 0},
        {start, "e7e5", 0},
        {start, "e2e4q", 0},
        {start, "e2e4n", 0},
        {start, "E2E4", 0},
        {start, "e2E4", 0},
        {start, "O-O", 0},
        {start, "e1g1", 0},
        {start, "e2e", 0},
        {start, "", 0},
        {start, "e2", 0},
        {start, "i2i4", 0},
        {start, "e0e4", 0},
        {start, "e2e9", 0},
        {start, "2e4e", 0},
        {start, "e2e4x", packMove(Pawn, 12, 28)},
        {start, "e2e4-", packMove(Pawn, 12, 28)},
        {start, "e2e4Q", packMove(Pawn, 12, 28)},
        {start, "e2e4xyz", packMove(Pawn, 12, 28)},
        {start, "e2e4qq", 0},
        {promotion, "e7e8q", packMove(Pawn, 52, 60, 0, Queen)},
        {promotion, "e7e8r", packMove(Pawn, 52, 60, 0, Rook)},
        {promotion, "e7e8b", packMove(Pawn, 52, 60, 0, Bishop)},
        {promotion, "e7e8n", packMove(Pawn, 52, 60, 0, Knight)},
        {promotion, "e7d8q", packMove(Pawn, 52, 59, Rook, Queen)},
        {promotion, "e7d8n", packMove(Pawn, 52, 59, Rook, Knight)},
        {promotion, "e7e8qx", packMove(Pawn, 52, 60, 0, Queen)},
        {promotion, "e7e8", 0},
        {promotion, "e7e8d", 0},
        {promotion, "e7e8Q", 0},
        {promotion, "e7e8k", 0},
        {promotion, "e7e8p", 0},
        {castling, "e1g1", packMove(King, 4, 6)},
        {castling, "e1c1", packMove(King, 4, 2)},
        {castling, "a1a8", packMove(Rook, 0, 56, Rook)},
        {castling, "O-O", 0},
        {castling, "e1h1", 0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", 0},
        {"r3k2r/8/8/8/8/8/4r3/R3K2R w KQ - 0 1", "e1c1", 0},
        {pinned, "e2c3", 0},
        {pinned, "e2g1", 0},
        {pinned, "e1d1", packMove(King, 4, 3)},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", packMove(Pawn, 36, 43, EnPassantPawn)},
        {"8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "e5d6", 0},
        {"8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "e5e6", packMove(Pawn, 36, 44)},
        // Without any pseudo-legal move nothing can be named (a record only).
        {"k5PP/6PP/6PP/6PP/6PP/6PP/6PP/6PK w - - 0 1", "h1g1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " \"" + c.word + "\"");
        setUpRecord(c.fen);
        Snapshot before;
        EXPECT_EQ(c.move, legalMove(c.word)) << textOf(legalMove(c.word));
        EXPECT_TRUE(before.unchanged());
    }
}

TEST_F(MoveText, ParseUserMoveLeavesHistoryAndPrintsNothing) {
    ASSERT_TRUE(setBuiltinPosition(0));
    ASSERT_TRUE(play(packMove(Pawn, 12, 28)));
    Snapshot before;
    testing::internal::CaptureStdout();
    EXPECT_EQ(packMove(Pawn, 52, 36), legalMove("e7e5"));
    EXPECT_EQ(0u, legalMove("e2e4"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(before.unchanged());
    EXPECT_EQ(1, pos.movesMade);
    EXPECT_TRUE(undo());
    EXPECT_FALSE(undo());
}

TEST_F(MoveText, PrintMove) {
    struct Case {
        Move move;
        const char* text;
    };
    const Case cases[] = {
        {0, "..."},
        {packMove(Pawn, 12, 28), "e2e4"},
        {packMove(Knight, 6, 21), "g1f3"},
        {packMove(King, 4, 6), "e1g1"},
        {packMove(King, 4, 2), "e1c1"},
        {packMove(King, 60, 62), "e8g8"},
        {packMove(King, 60, 58), "e8c8"},
        {packMove(Pawn, 52, 60, 0, Queen), "e7e8q"},
        {packMove(Pawn, 52, 60, 0, Rook), "e7e8r"},
        {packMove(Pawn, 52, 60, 0, Bishop), "e7e8b"},
        {packMove(Pawn, 52, 60, 0, Knight), "e7e8n"},
        {packMove(Pawn, 9, 0, Rook, Queen), "b2a1q"},
        {packMove(Pawn, 36, 43, EnPassantPawn), "e5d6"},
        {packMove(Bishop, 0, 63), "a1h8"},
        {packMove(Queen, 63, 0, Queen), "h8a1"},
        {packMove(Rook, 7, 56), "h1a8"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        printMove(c.move);
        EXPECT_EQ(c.text, testing::internal::GetCapturedStdout());
        char buf[8];
        EXPECT_STREQ(c.text, moveText(c.move, buf));
        EXPECT_EQ(buf, moveText(c.move, buf));
    }
}

}  // namespace
