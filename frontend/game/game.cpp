#include "frontend/game/game.h"

#include <cstdio>

#include "core/fen.h"
#include "core/position.h"
#include "frontend/engine/tablesize.h"
#include "frontend/game/usermove.h"
#include "frontend/output/protocolwords.h"
#include "movegen/makemove.h"

namespace {

GameControl record;
Position records[kHistoryCapacity];
Board board = [] {
    Board b;
    startBoard(b, Position{}, records, kHistoryCapacity);
    return b;
}();

// The position of the FEN text replaces the game (its history empty): the
// game runs; the table is renewed when renew is set.
FenError install(const char* fen, bool renew) {
    Position parsed;
    const FenError error = parseFen(fen, parsed);
    if (error != FenError::None) return error;
    startBoard(board, parsed, records, kHistoryCapacity);
    record.gameOver = false;
    record.ponderMove = 0;
    if (renew) renewTable();
    return FenError::None;
}

// The console echoes the text, and an error is reported in the protocol's words.
bool setUp(const char* fen) {
    protocolWords().settingUp(fen);
    const FenError error = install(fen, true);
    if (error != FenError::None) std::fputs(fenErrorMessage(error), stdout);
    return error == FenError::None;
}
}  // namespace

const GameControl& game = record;

const Board& gameBoard() { return board; }

void resetGame() {
    record = GameControl{};
    bothSidesFromInput();
}

void newGame() {
    record.analyzing = false;
    bothSidesFromInput();
    setUp(builtinPositions[0]);
    record.bookMisses = 0;
    record.ponderAllowed = false;
}

bool setUpGame(const char* fen) {
    if (!setUp(fen)) return false;
    bothSidesFromInput();
    record.ponderAllowed = false;
    return true;
}

bool setUpBuiltinGame(int n) {
    if (n < 0 || n >= kBuiltinPositionCount) return false;
    return setUpGame(builtinPositions[n]);
}

bool installGame(const char* fen) {
    if (install(fen, false) != FenError::None) return false;
    bothSidesFromInput();
    return true;
}

bool gameRecordFull() { return recordCount(board) >= kMaxGamePlies; }

UserMove playUserMove(const char* word) {
    const Move m = parseUserMove(board.pos, word);
    if (m == 0 || record.gameOver) return UserMove::Refused;
    // A game longer than the history can hold is refused move by move.
    if (gameRecordFull()) return UserMove::RecordFull;
    if (!makeMove(board, m)) return UserMove::Refused;
    record.ponderMove = 0;
    return UserMove::Made;
}

void playEngineMove(Move m) {
    makeMove(board, m);
    record.ponderMove = 0;
}

bool takeBackMove() {
    record.ponderAllowed = false;
    if (!takeBack(board)) return false;
    record.ponderMove = 0;
    return true;
}

void takeBackTwoMoves() {
    takeBack(board);
    takeBack(board);
    record.ponderAllowed = false;
    record.ponderMove = 0;
    renewTable();
}

void bothSidesFromInput() { record.userPlays[White] = record.userPlays[Black] = true; }

void engineTakesSideToMove() { engineTakesColour(board.pos.side); }

void engineTakesColour(int c) {
    record.userPlays[c] = false;
    record.userPlays[c ^ 1] = true;
}

void engineStopsPlaying() { record.userPlays[board.pos.side] = true; }

void markGameOver() {
    record.ponderAllowed = false;
    bothSidesFromInput();
    record.gameOver = true;
}

void endGame(const char* resultLine) {
    markGameOver();
    std::fputs(resultLine, stdout);
}

void allowPondering() { record.ponderAllowed = true; }

void forbidPondering() { record.ponderAllowed = false; }

void resumeGame() { record.gameOver = false; }

void startAnalysis() {
    record.analyzing = true;
    ++record.analyses;
    engineTakesSideToMove();
}

void leaveAnalysis() { record.analyzing = false; }

void setPonderOn(bool on) {
    record.ponderOn = on;
    if (on) record.ponderMove = 0;
}

void setPondering(bool on) { record.pondering = on; }

void setPonderMove(Move m) { record.ponderMove = m; }

void countBookMiss() {
    if (record.bookMisses < kMaxBookMisses) ++record.bookMisses;
}
