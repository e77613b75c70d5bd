// What the unit tests share: the engine's tables, built once, and positions
// set up from FEN text straight into the global position (no echo, no
// transposition table, no game state), as the core parses them.
#ifndef TORVO_TESTS_FIXTURES_H
#define TORVO_TESTS_FIXTURES_H

#include <cstdio>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/keys.h"
#include "core/position.h"

// The attack and key tables every position needs; safe to call from every suite.
inline void initEngineTables() {
    static bool done = false;
    if (done) return;
    initAttacks();
    initKeys();
    done = true;
}

// Parses fen into the global position, its history empty. On an error prints
// the console's error line and leaves the position as it was.
inline bool setPosition(const char* fen) {
    initEngineTables();
    const FenError error = parseFen(fen, pos);
    if (error != FenError::None) std::fputs(fenErrorMessage(error), stdout);
    return error == FenError::None;
}

// Like setPosition, but without the rules of chess (parseFenRecord): for
// records no game can reach.
inline bool setRecord(const char* fen) {
    initEngineTables();
    const FenError error = parseFenRecord(fen, pos);
    if (error != FenError::None) std::fputs(fenErrorMessage(error), stdout);
    return error == FenError::None;
}

// Built-in position n; false without output for n outside 0..43.
inline bool setBuiltinPosition(int n) {
    return n >= 0 && n < kBuiltinPositionCount && setPosition(builtinPositions[n]);
}

#endif
