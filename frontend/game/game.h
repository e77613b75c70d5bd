// The game: who plays which colour, whether the game is over, the pondering
// and analysis switches, the book misses of the current game,
// and the moves made on the game position. The protocols change the game only
// through the verbs below; nothing else writes the record.
#ifndef TORVO_FRONTEND_GAME_GAME_H
#define TORVO_FRONTEND_GAME_GAME_H

#include <cstdint>

#include "core/position.h"

struct GameControl {
    bool userPlays[2];   // [colour]: true when its moves come from input, false when the engine plays it
    bool gameOver;       // a result was announced or received: no moves, no engine, until a new position
    bool ponderOn;       // pondering permitted ("hard")
    bool ponderAllowed;  // set after every move that leaves the game running
    bool pondering;      // while the ponder search runs
    bool analyzing;      // xboard analyze mode
    int analyses;        // "analyze" commands so far: each asks for the analysis anew
    Move ponderMove;     // the opponent's reply the engine's last move expected, or 0
    int bookMisses;      // failed book probes since the last new game
};

// After this many failed book probes the book is not asked again this game.
constexpr int kMaxBookMisses = 4;

// Read by everyone, written only by the verbs below.
extern const GameControl& game;

// The game's position with the records of every move made since it was set
// up (what take-back and repetitions use); written only by the verbs below.
const Board& gameBoard();
inline const Position& gamePosition() { return gameBoard().pos; }

// Start-up: nobody plays, nothing pondered.
void resetGame();

// A new game from the start position with a fresh table: the game runs,
// nobody is started, the book is asked again, an analysis ends. With chess960
// the game is a Chess960 one from its standard start (number 518).
void newGame(bool chess960 = false);
// The position of the FEN text (the console echoes it): on success a running
// game with a fresh table and nobody started; false, the game unchanged, when
// the text is no position. With chess960 the position is one of a Chess960
// game (its castling field in X-FEN or Shredder-FEN: see parseFen).
bool setUpGame(const char* fen, bool chess960 = false);
// Built-in position n (0 to 43); false, without output, for any other n.
bool setUpBuiltinGame(int n);
// Chess960 start position n (0 to 959) as setUpGame sets it up; false,
// without output, for any other n.
bool setUpChess960Game(int n);
// UCI's "position": the position without any output, the table kept.
bool installGame(const char* fen, bool chess960 = false);

// The game has kMaxGamePlies half-moves: no move, the user's or the engine's,
// is made any more (taking one back makes room again).
bool gameRecordFull();

// What became of a move typed at the console or sent by a GUI.
enum class UserMove : std::uint8_t {
    Made,
    Refused,     // the word names no legal move, or the game is over
    RecordFull,  // a legal move of the running game, but gameRecordFull()
};
// Makes the move the word names when it is legal, the game is running and the
// game has room for it; otherwise the game is left as it was.
UserMove playUserMove(const char* word);
// Makes the engine's move (a legal move of the position; the game has room for it).
void playEngineMove(Move m);
// Takes back the last move; false when there is none.
bool takeBackMove();
// "remove": takes back two moves and renews the table.
void takeBackTwoMoves();

// Nobody is started: both colours' moves come from input ("force", "off", set-up commands).
void bothSidesFromInput();
// The engine plays the side to move, at once, and waits for the other side ("go", "on").
void engineTakesSideToMove();
// The engine plays colour c and waits for the other side (xboard's "new").
void engineTakesColour(int c);
// The engine no longer plays the side to move (it has no legal move).
void engineStopsPlaying();
// The game is over: the engine plays neither side and nothing is pondered ("result").
void markGameOver();
// Ends the game with its result line.
void endGame(const char* resultLine);
// A move that leaves the game running was made: the engine may ponder.
void allowPondering();
// A command that breaks the flow of a game: no pondering until the next move.
void forbidPondering();
// A position in which the game has ended, taken back in an analysis: it runs again.
void resumeGame();

// xboard's analyze mode: the engine analyses the side to move / stops doing so.
void startAnalysis();
void leaveAnalysis();
// "hard" and "easy".
void setPonderOn(bool on);
// While the ponder search runs.
void setPondering(bool on);
// The reply the engine's last move expected (the hint), or 0: a legal move of
// the position after that move. Every other change of the game's position (a
// move, a take-back, a new position) clears it.
void setPonderMove(Move m);
// A book probe that found nothing; after kMaxBookMisses the book is not asked again this game.
void countBookMiss();

#endif
