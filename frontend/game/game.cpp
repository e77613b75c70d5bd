#include "frontend/game/game.h"

#include <cstdio>

#include "core/chess960.h"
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

// The position of the FEN text (a Chess960 one with chess960) replaces the
// game (its history empty): the game runs; the table is renewed when renew is set.
FenError install(const char* fen, bool renew, bool chess960) {
    Position parsed;
    const FenError error = parseFen(fen, parsed, chess960);
    if (error != FenError::None) return error;
    startBoard(board, parsed, records, kHistoryCapacity);
    record.gameOver = false;
    record.ponderMove = 0;
    if (renew) renewTable();
    return FenError::None;
}

// The console echoes the text, and an error is reported in the protocol's words.
bool setUp(const char* fen, bool chess960) {
    protocolWords().settingUp(fen);
    const FenError error = install(fen, true, chess960);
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

void newGame(bool chess960) {
    record.analyzing = false;
    bothSidesFromInput();
    setUp(builtinPositions[0], chess960);
    record.bookMisses = 0;
    record.ponderAllowed = false;
}

bool setUpGame(const char* fen, bool chess960) {
    if (!setUp(fen, chess960)) return false;
    bothSidesFromInput();
    record.ponderAllowed = false;
    return true;
}

bool setUpBuiltinGame(int n) {
    if (n < 0 || n >= kBuiltinPositionCount) return false;
    return setUpGame(builtinPositions[n]);
}

bool setUpChess960Game(int n) {
    char fen[kChess960FenLength + 1];
    return chess960StartFen(n, fen) && setUpGame(fen, true);
}

bool installGame(const char* fen, bool chess960) {
    if (install(fen, false, chess960) != FenError::None) return false;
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
