// Walks the positions a few plies below the tests' position (tests/fixtures.h).
#ifndef TORVO_TESTS_WALK_H
#define TORVO_TESTS_WALK_H

#include <gtest/gtest.h>

#include "tests/fixtures.h"

// Walks every position up to depth plies below the tests' position and calls
// check(level) in each, its moves not generated yet.
template <class Check>
void walkPositions(int depth, int level, const Check& check) {
    check(level);
    if (depth == 0) return;
    const int n = generateTestMoves(level);
    for (int i = testStack.plyStart[level]; i < testStack.plyStart[level] + n; ++i) {
        if (!play(testStack.moves[i].move)) continue;
        walkPositions(depth - 1, level + 1, check);
        ASSERT_TRUE(undo());
    }
}

#endif
