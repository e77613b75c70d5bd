// What the move-generator and move-ordering tests share: their fixture, square and move
// names, and the generated list of the tests' position with the ordering
// scores the search gives it.
#ifndef TORVO_TESTS_MOVELISTS_H
#define TORVO_TESTS_MOVELISTS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/movetext.h"
#include "search/ordering.h"
#include "tests/fixtures.h"

// The killers and history the tests' scoring uses.
inline MoveOrder testOrder{};

// The fixture of the move-list tests: the engine's tables, empty killers and
// history, and the move stack filled from level 0.
class MoveListTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initEngineTables(); }
    void SetUp() override {
        testOrder = MoveOrder{};
        testStack.plyStart[0] = 0;
    }
};

inline int squareOf(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// "a1 b2 h8" -> the set of those squares.
inline Bitboard squares(const char* names) {
    Bitboard b = 0;
    for (const char* p = names; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        b |= Bitboard(1) << squareOf(p);
        p += 2;
    }
    return b;
}

inline std::string textOf(Move m) {
    char buf[8];
    return moveText(m, buf);
}

struct Entry {
    Move move;
    int score;
    std::string text;
};

// Runs a generator for level p of the tests' move stack and the search's
// scoring of its list with testOrder's killers of ply p, and returns the
// list; checks the list bounds.
inline std::vector<Entry> generated(bool capturesOnly, int p = 0) {
    int n = capturesOnly ? generateTestCaptures(p) : generateTestMoves(p);
    EXPECT_EQ(testStack.plyStart[p] + n, testStack.plyStart[p + 1]);
    scoreMoves(pos, testStack, p, testOrder);
    std::vector<Entry> list;
    for (int i = testStack.plyStart[p]; i < testStack.plyStart[p] + n; ++i)
        list.push_back({testStack.moves[i].move, testStack.moves[i].score, textOf(testStack.moves[i].move)});
    return list;
}

inline std::vector<std::string> textsOf(const std::vector<Entry>& list) {
    std::vector<std::string> texts;
    for (const Entry& e : list) texts.push_back(e.text);
    return texts;
}

// The generated entry whose text is `text`; fails the test when there is none.
inline Entry entryFor(const char* text, bool capturesOnly = false) {
    for (const Entry& e : generated(capturesOnly))
        if (e.text == text) return e;
    ADD_FAILURE() << "no generated move " << text;
    return {0, 0, ""};
}

#endif
