// The engine side of the xboard protocol, version 2: one row per command word
// a GUI sends, and moves.
#include "frontend/protocol/xboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/movetext.h"
#include "core/position.h"
#include "core/timeunits.h"
#include "frontend/engine/options.h"
#include "frontend/engine/tablesize.h"
#include "frontend/game/game.h"
#include "frontend/game/searches.h"
#include "frontend/game/timecontrol.h"
#include "frontend/output/booklist.h"
#include "frontend/output/movetext.h"
#include "frontend/output/version.h"
#include "frontend/output/xboardthinking.h"
#include "frontend/protocol/listen.h"
#include "frontend/protocol/sharedwords.h"
#include "frontend/protocol/wordprotocol.h"

namespace {

// xboard's "post" and "nopost" switch the thinking lines of its protocol object.
XboardThinking& thinking();
// The variant of the game, as the last "new" and "variant" left it: true for
// fischerandom (Chess960), false for normal chess.
bool& fischerandom();

void errorReply(const char* word) { std::printf("Error (unknown command or illegal move): %s\n", word); }

// A GUI takes back a move the engine calls illegal, with the reason in brackets.
void recordFullReply(const char* word) {
    std::printf("Illegal move (game record full, %d half-moves): %s\n", kMaxGamePlies, word);
}

bool nothing(const CommandArgs&) { return false; }

bool gameRunning() { return !game.gameOver; }
bool twoMovesMade() { return gamePosition().movesMade >= 2; }

bool bk(const CommandArgs&) {
    std::fputs(" ", stdout);
    listBookMoves(gamePosition(), BookListing::Console);
    std::fputs("\n", stdout);
    return false;
}

bool easy(const CommandArgs&) {
    setPonderOn(false);
    return false;
}

bool hard(const CommandArgs&) {
    setPonderOn(true);
    return false;
}

// During an analysis the hint is the analysis's best move so far; otherwise
// the reply the engine expected when it moved, while the position is still
// the one its move left (any other change of the position clears it). No
// line without a move.
bool hint(const CommandArgs&) {
    const Move m = analysisRunning() ? analysisBestMove() : game.ponderMove;
    if (m) {
        std::fputs("Hint: ", stdout);
        printXboardMove(m);
        std::fputs("\n", stdout);
    }
    return false;
}

bool level(const CommandArgs& a) {
    applyLevel(a.words[0], a.words[1], a.words[2]);
    return false;
}

// A new game from the start position, in the variant of the game: the engine
// plays Black, with an hour for its first move.
void startGame() {
    newGame(fischerandom());
    engineTakesColour(Black);
    newGameBudget();
}

// A new game is normal chess until a "variant" follows it.
bool newGameCommand(const CommandArgs&) {
    fischerandom() = false;
    startGame();
    return false;
}

// "variant NAME", sent after "new" and before the first move: fischerandom
// makes the game, and the positions of "setboard" until the next "new",
// Chess960 ones (the start position stays the standard one unless a
// "setboard" follows); normal makes them standard chess again.
bool variant(const CommandArgs& a) {
    const bool chess960 = std::strcmp(a.words[0], "fischerandom") == 0;
    if (!chess960 && std::strcmp(a.words[0], "normal") != 0) {
        std::printf("Error (unsupported variant): %s\n", a.words[0]);
        return false;
    }
    fischerandom() = chess960;
    if (gamePosition().movesMade == 0 && gamePosition().chess960 != chess960) startGame();
    return false;
}

bool ping(const CommandArgs& a) {
    if (a.hasNumber) std::printf("pong %d\n", a.number);
    return false;
}

bool post(const CommandArgs&) {
    thinking().setPosting(true);
    return false;
}

bool nopost(const CommandArgs&) {
    thinking().setPosting(false);
    return false;
}

// The features beyond the protocol's first ones come on a line of their own
// before them: several threads ("cores"), the table's size ("memory") and the
// options the GUI can set ("option NAME=VALUE").
bool protover(const CommandArgs& a) {
    const int n = a.hasNumber ? a.number : 0;
    if (n == 2) {
        // A GUI that reads ping=1 waits for pong before it goes on, and with
        // sigint=0 it sends no interrupts (the engine reads its input anyway).
        std::fputs("feature ping=1 sigint=0 smp=1 memory=1", stdout);
        const OptionTable& table = engineOptionTable();
        for (int i = 0; i < table.count; ++i) {
            const OptionRow& row = table.rows[i];
            if (row.xboard != XboardShows::Feature) continue;
            const std::string shown = row.shownDefault();
            switch (row.kind) {
                case OptionKind::Spin:
                    std::printf(" option=\"%s -spin %s %d %d\"", row.name, shown.c_str(), row.min, optionMax(row));
                    break;
                case OptionKind::Check: std::printf(" option=\"%s -check %s\"", row.name, shown.c_str()); break;
                case OptionKind::String: std::printf(" option=\"%s -string %s\"", row.name, shown.c_str()); break;
                case OptionKind::File: std::printf(" option=\"%s -file %s\"", row.name, shown.c_str()); break;
                case OptionKind::Button: std::printf(" option=\"%s -button\"", row.name); break;
                case OptionKind::Combo:
                    // The choices apart by " /// ", the current one marked with a star.
                    std::printf(" option=\"%s -combo", row.name);
                    for (const char* const* c = row.choices; *c; ++c)
                        std::printf("%s%s%s", c == row.choices ? " " : " /// ", shown == *c ? "*" : "", *c);
                    std::fputs("\"", stdout);
                    break;
            }
        }
        std::fputs("\n", stdout);
        std::printf(
            "feature time=1 colors=0 analyze=1 variants=\"normal,fischerandom\" san=0 setboard=1 "
            "myname=\"%s v%s\" reuse=0 done=1 \n",
            kEngineName, kEngineVersion);
    } else
        std::printf("Error (unsupported protocol version %d): protover\n", n);
    return false;
}

// An option of the table by its name, with the trouble reported as a comment.
void setOptionByName(const std::string& name, const std::string& value) {
    const OptionRow* row = findOption(name);
    if (!row) return;
    const std::string trouble = row->set(value);
    if (!trouble.empty()) std::printf("# %s\n", trouble.c_str());
}

bool cores(const CommandArgs& a) {
    if (a.hasNumber) setOptionByName("Threads", std::to_string(a.number));
    return false;
}

bool memory(const CommandArgs& a) {
    if (a.hasNumber) setOptionByName("Hash", std::to_string(a.number));
    return false;
}

// "option NAME=VALUE" (a button: "option NAME"): the options the feature line
// offers; others are ignored.
bool option(const CommandArgs& a) {
    const char* text = a.text;
    while (*text == ' ') ++text;
    const char* equals = std::strchr(text, '=');
    std::string name = equals ? std::string(text, equals) : std::string(text);
    std::string value = equals ? std::string(equals + 1) : std::string();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
    const OptionRow* row = findOption(name);
    if (row && row->xboard == XboardShows::Feature) setOptionByName(name, value);
    return false;
}

bool removeTwo(const CommandArgs&) {
    if (!game.gameOver) takeBackTwoMoves();
    return false;
}

bool result(const CommandArgs&) {
    markGameOver();
    return false;
}

bool setboard(const CommandArgs& a) {
    leaveAnalysis();  // so does a new position
    if (!setUpGame(a.text, fischerandom())) {
        markGameOver();
        std::fputs("tellusererror Illegal position.\n", stdout);
    }
    return false;
}

bool analyze(const CommandArgs&) {
    startAnalysis();
    return false;
}

// Leaving analysis leaves both colours to input, so no engine move follows.
bool exitAnalysis(const CommandArgs&) {
    leaveAnalysis();
    bothSidesFromInput();
    return false;
}

bool time(const CommandArgs& a) {
    if (a.hasNumber) applyClock(msFromCs(a.number));  // xboard counts its clock in centiseconds
    return false;
}

// In an analysis a finished game is only a position on the board: taking its
// last move back lets the analysis go on.
bool undo(const CommandArgs&) {
    if (!game.gameOver || game.analyzing) {
        if (takeBackMove() && game.analyzing) resumeGame();
    }
    return false;
}

constexpr During W = During::Wait, N = During::Now, I = During::Ignore, M = During::MoveNow, A = During::Abort,
                 Q = During::Quit;

// While the engine thinks on its own move, "?" makes it move, "quit" ends the
// program, the words that leave the game (force, new, result, setboard) end
// the search without a move, the settings and clocks are taken in, and every
// other word waits for the move. A ponder search goes on through the settings
// and clocks and ends for anything else. An analysis answers "hint", ignores
// "." and "bk", takes in the settings and ends for anything else (the word
// then runs, and a move or "undo" is analysed next).
//   name        args              guard          run             thinking pondering analysing
const Command kRows[] = {
    {"accepted", Args::Word, nullptr, nothing, N, N, N, nullptr},
    {"analyze", Args::None, nullptr, analyze, W, A, A, nullptr},
    {"black", Args::None, nullptr, nothing, N, N, N, nullptr},
    {"bk", Args::None, nullptr, bk, W, A, I, nullptr},
    {"computer", Args::None, nullptr, nothing, N, N, N, nullptr},
    {"cores", Args::Integer, nullptr, cores, W, A, A, nullptr},
    {"easy", Args::None, nullptr, easy, N, A, N, nullptr},
    {"exit", Args::None, nullptr, exitAnalysis, W, A, A, nullptr},
    {"force", Args::None, nullptr, bothSidesToInput, A, A, A, nullptr},
    {"go", Args::None, gameRunning, engineTakesTheMove, W, A, A, nullptr},
    {"hard", Args::None, nullptr, hard, N, N, N, nullptr},
    {"hint", Args::None, nullptr, hint, W, N, N, nullptr},
    {"level", Args::ThreeWords, nullptr, level, W, N, A, nullptr},
    {"memory", Args::Integer, nullptr, memory, W, A, A, nullptr},
    {"new", Args::None, nullptr, newGameCommand, A, A, A, nullptr},
    {"nopost", Args::None, nullptr, nopost, N, N, N, nullptr},
    {"option", Args::RestOfLine, nullptr, option, W, A, A, nullptr},
    {"otim", Args::Integer, nullptr, nothing, N, N, N, nullptr},
    {"ping", Args::Integer, nullptr, ping, W, N, N, nullptr},
    {"post", Args::None, nullptr, post, N, N, N, nullptr},
    {"protover", Args::Integer, nullptr, protover, W, A, A, nullptr},
    {"random", Args::None, nullptr, nothing, N, N, N, nullptr},
    {"rejected", Args::Word, nullptr, nothing, N, N, N, nullptr},
    {"remove", Args::None, twoMovesMade, removeTwo, W, A, A, nullptr},
    {"result", Args::RestOfLine, nullptr, result, A, A, A, nullptr},
    {"sd", Args::Integer, nullptr, fixedDepth, W, N, A, nullptr},
    {"setboard", Args::RestOfLine, nullptr, setboard, A, A, A, nullptr},
    {"st", Args::Integer, nullptr, secondsPerMove, W, N, A, nullptr},
    {"time", Args::Integer, nullptr, time, N, N, N, nullptr},
    {"undo", Args::None, nullptr, undo, W, A, A, nullptr},
    {"variant", Args::Word, nullptr, variant, A, A, A, nullptr},
    {"white", Args::None, nullptr, nothing, N, N, N, nullptr},
    {"xboard", Args::None, nullptr, nothing, N, N, N, nullptr},
    {".", Args::None, nullptr, nothing, I, I, I, nullptr},
    {"?", Args::None, nullptr, nothing, M, I, I, nullptr},
    {"quit", Args::None, nullptr, quitRun, Q, Q, Q, nullptr},
    {"adios", Args::None, nullptr, quitRun, Q, Q, Q, nullptr},
};

}  // namespace

const CommandTable& xboardCommands() {
    static const CommandTable table{kRows, int(sizeof kRows / sizeof kRows[0]), errorReply, recordFullReply};
    return table;
}

namespace {

// A GUI speaking protocol 2: the words of the table heard during searches as
// their rows say, pondering between them, thinking lines while "post" is on,
// the engine's moves and resignations as the GUI reads them.
class XboardProtocol : public WordProtocol {
  public:
    XboardProtocol() : WordProtocol(xboardCommands(), "# input queue full: a line was dropped") {}

    void enter() override {
        WordProtocol::enter();
        thinking_.setPosting(true);
    }
    void listen() override { listenByTable(table(), waiting()); }
    SearchReporter& reporter() override { return thinking_; }
    XboardThinking& thinking() { return thinking_; }

    void recordFullNoMove() const override {
        std::printf("tellusererror The game record is full (%d half-moves): the engine does not move\n", kMaxGamePlies);
    }
    // xboard GUIs end the game on the word "resign"; the result line follows it.
    void resigns() const override { std::fputs("resign\n", stdout); }
    // A GUI's "move" line carries the move alone.
    void engineMove(Move m, bool) const override {
        std::fputs("move ", stdout);
        printXboardMove(m);
        std::fputs("\n", stdout);
    }
    void settingUp(const char*) const override {}
    BookListing bookListing() const override { return BookListing::Protocol; }
    bool& fischerandom() { return fischerandom_; }

  protected:
    // Analysis aside, the engine thinks on the opponent's time.
    void beforeWord() override {
        if (!game.analyzing) ponder(waiting().wordWaiting());
    }

  private:
    XboardThinking thinking_;
    bool fischerandom_ = false;
};

XboardProtocol& theProtocol() {
    static XboardProtocol protocol;
    return protocol;
}

XboardThinking& thinking() { return theProtocol().thinking(); }
bool& fischerandom() { return theProtocol().fischerandom(); }

}  // namespace

Protocol& xboardProtocol() { return theProtocol(); }

bool handleXboardCommand(const char* word) { return runCommand(xboardCommands(), word); }

void enterXboardMode() {
    useProtocol(xboardProtocol());
    std::fputs("\n", stdout);
}
