// What the unit tests share: the engine's tables, built once, and a board of
// the tests' own (testBoard, its position `pos`) with move lists and an
// evaluation state, set up from FEN text as the core parses it (no echo, no
// transposition table, no game state).
#ifndef TORVO_TESTS_FIXTURES_H
#define TORVO_TESTS_FIXTURES_H

#include <cstdio>
#include <cstdlib>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/movetext.h"
#include "core/position.h"
#include "eval/eval.h"
#include "frontend/engine/enginesearch.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "movegen/movelist.h"

inline Position testRecords[kHistoryCapacity];
inline Board testBoard{};
// The position of the tests' board.
inline Position& pos = testBoard.pos;
inline MoveStack testStack{};
// The evaluation state of the tests (its pawn cache is large).
inline EvalState& testEval() {
    static EvalState* state = new EvalState();
    return *state;
}

// The attack and key tables every position needs; safe to call from every suite.
inline void initEngineTables() {
    static bool done = false;
    if (done) return;
    if (!initAttacks()) std::abort();
    initKeys();
    done = true;
}

// The engine's table with `buckets` empty buckets, once its helpers are idle.
inline std::uint32_t resizeEngineTable(std::uint32_t buckets) {
    engineSearch().waitIdle();
    return engineTable().resize(buckets);
}

// Parses fen into the tests' board, its history empty (a Chess960 position
// with chess960). On an error prints the console's error line and leaves the
// board as it was.
inline bool setPosition(const char* fen, bool chess960 = false) {
    initEngineTables();
    Position parsed;
    const FenError error = parseFen(fen, parsed, chess960);
    if (error != FenError::None)
        std::fputs(fenErrorMessage(error), stdout);
    else
        startBoard(testBoard, parsed, testRecords, kHistoryCapacity);
    return error == FenError::None;
}

// Like setPosition, but without the rules of chess (parseFenRecord): for
// records no game can reach.
inline bool setRecord(const char* fen) {
    initEngineTables();
    Position parsed;
    const FenError error = parseFenRecord(fen, parsed);
    if (error != FenError::None)
        std::fputs(fenErrorMessage(error), stdout);
    else
        startBoard(testBoard, parsed, testRecords, kHistoryCapacity);
    return error == FenError::None;
}

// The legal move of the tests' position that the coordinate text names, or 0.
inline Move legalMove(const char* word) {
    MoveText text;
    return parseMoveText(word, text) ? findLegalMove(pos, text.from, text.to, text.promotion) : 0;
}

// Makes and takes back moves on the tests' board.
inline bool play(Move m) { return makeMove(testBoard, m); }
inline bool undo() { return takeBack(testBoard); }

// Generates the moves (or captures) of the tests' position into level p of
// the tests' move stack, from plyStart[p] on; returns the count.
inline int generateTestMoves(int p = 0) { return generateMovesAt(pos, testStack, p); }
inline int generateTestCaptures(int p = 0) { return generateCapturesAt(pos, testStack, p); }

// Built-in position n; false without output for n outside 0..43.
inline bool setBuiltinPosition(int n) {
    return n >= 0 && n < kBuiltinPositionCount && setPosition(builtinPositions[n]);
}

#endif
