// The Spanish console: one row per command word a person can type, and moves.
#include "frontend/protocol/console.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <random>
#include <string>

#include "book/book.h"
#include "core/chess960.h"
#include "core/movetext.h"
#include "core/platform.h"
#include "eval/eval.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/options.h"
#include "frontend/game/game.h"
#include "frontend/game/searches.h"
#include "frontend/game/timecontrol.h"
#include "frontend/output/booklist.h"
#include "frontend/output/consolethinking.h"
#include "frontend/output/diagram.h"
#include "frontend/output/evalreport.h"
#include "frontend/output/movetext.h"
#include "frontend/output/perfttable.h"
#include "frontend/output/thinking.h"
#include "frontend/output/version.h"
#include "frontend/protocol/listen.h"
#include "frontend/protocol/sharedwords.h"
#include "frontend/protocol/uci.h"
#include "frontend/protocol/wordprotocol.h"
#include "frontend/protocol/xboard.h"
#include "movegen/perft.h"
#include "tools/benchmark.h"

namespace {

void illegal(const char*) { std::fputs("# Comando ilegal.\n", stdout); }

void recordFull(const char*) {
    std::printf("# Jugada rechazada: la partida ya tiene %d semijugadas.\n", kMaxGamePlies);
}

bool gameRunning() { return !game.gameOver; }

bool help(const CommandArgs&);

const Board& setUpBenchPosition(int n) {
    setUpBuiltinGame(n);
    return gameBoard();
}

// The benchmark's searches print their thinking, then one row per position
// (depth, branching factor, move) and the averages. The last position stays
// on the board, nobody to move it.
bool bench(const CommandArgs&) {
    const BenchmarkReport report = runBenchmark(engineSearch(), searchLimitsFor(SearchKind::Move), setUpBenchPosition);
    bothSidesFromInput();
    useFixedFloats();
    std::fputs("pos  depth   b.f.  move\n", stdout);
    for (int i = 0; i < kBenchmarkPositions; ++i) {
        const BenchmarkRow& row = report.rows[i];
        char text[8];
        moveText(row.move, text);
        // The column is five wide for the move's first character; "..." is one piece.
        std::printf("%3d%7d%7.2f", i + 1, row.depth, double(row.branching));
        std::printf(row.move ? "    %s\n" : "%5s\n", text);
    }
    std::printf("# Average branching factor: %.2f\n", double(report.branchingSum / kBenchmarkPositions));
    std::printf("# Average depth: %.2f\n", double(report.depthSum / kBenchmarkPositions));
    std::printf("# NPS: %" PRIu64 "\n", report.nodes / report.nominalSeconds);
    return false;
}

bool book(const CommandArgs&) {
    if (bookAvailable()) {
        const Move m = listBookMoves(gamePosition(), BookListing::Console);
        if (m) {
            std::fputs("Bookmove: ", stdout);
            printMove(m);
            std::fputs("\n", stdout);
        }
    } else {
        std::fputs("Libro de aperturas no encontrado.\n", stdout);
    }
    return false;
}

bool takeBack(const CommandArgs&) {
    if (game.gameOver) {
        std::fputs("# Imposible deshacer jugada.\n", stdout);
        return false;
    }
    if (!takeBackMove()) std::fputs("# Imposible deshacer jugada.\n", stdout);
    bothSidesFromInput();
    return false;
}

bool start(const CommandArgs&) {
    newGame();
    showBoard(gamePosition());
    return false;
}

bool eval(const CommandArgs&) {
    printEvaluation(gamePosition());
    return false;
}

// A text that is no position leaves the start position.
bool fen(const CommandArgs& a) {
    forbidPondering();
    bothSidesFromInput();
    if (!setUpGame(a.text)) {
        std::fputs("No se ha podido importar la posicion.\n", stdout);
        setUpBuiltinGame(0);
        std::fputs("Importada posicion inicial.\n", stdout);
    }
    showBoard(gamePosition());
    return false;
}

bool perft(const CommandArgs&) {
    printPerftTable(gamePosition());
    return false;
}

// A number outside 0 to 43 loads nothing, but the board is still shown.
bool position(const CommandArgs& a) {
    if (a.hasNumber) setUpBuiltinGame(a.number);
    forbidPondering();
    bothSidesFromInput();
    showBoard(gamePosition());
    return false;
}

// The number of a Chess960 start position as typed (0 to 959), or -1.
int chess960NumberTyped(const std::string& word) {
    if (word.empty() || word.size() > 3) return -1;
    for (const char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    const int n = std::stoi(word);
    return n < kChess960PositionCount ? n : -1;
}

// "fischer x": a Chess960 game from start position x (0 to 959, 518 the
// standard one); "fischer" or "fischer azar": from one drawn at random.
bool fischer(const CommandArgs& a) {
    std::string word = a.text;
    while (!word.empty() && word.back() == ' ') word.pop_back();
    while (!word.empty() && word.front() == ' ') word.erase(0, 1);
    int n = -1;
    if (word.empty() || word == "azar") {
        std::random_device seed;
        n = std::uniform_int_distribution<int>(0, kChess960PositionCount - 1)(seed);
    } else {
        n = chess960NumberTyped(word);
    }
    if (n < 0) {
        std::printf("# Posicion de Chess960 no valida: %s (un numero de 0 a %d, o azar).\n", word.c_str(),
                    kChess960PositionCount - 1);
        return false;
    }
    forbidPondering();
    setUpChess960Game(n);
    std::printf("# Chess960: posicion inicial numero %d.\n", n);
    showBoard(gamePosition());
    return false;
}

bool board(const CommandArgs&) {
    showBoard(gamePosition());
    return false;
}

// One search of the position with the current settings; nothing is played.
bool test(const CommandArgs&) {
    testSearch();
    return false;
}

// "nivel x": play like a player rated x (800 to 2400); 0 plays at full strength.
bool level(const CommandArgs& a) {
    if (!a.hasNumber) return false;
    // The same options as UCI_LimitStrength and UCI_Elo, from the options table.
    findOption("UCI_LimitStrength")->set(a.number > 0 ? "true" : "false");
    if (a.number > 0) findOption("UCI_Elo")->set(std::to_string(a.number));
    return false;
}

// "busqueda clasica|fuerte" (or the option's own words, classic and strong):
// the search that looks for the engine's moves.
bool searchWord(const CommandArgs& a) {
    std::string name = a.text;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    SearchMethod method;
    if (name == "clasica")
        setSearchMethod(SearchMethod::Classic);
    else if (name == "fuerte")
        setSearchMethod(SearchMethod::Strong);
    else if (searchMethodNamed(name, method))
        setSearchMethod(method);
    return false;
}

bool uci(const CommandArgs&) {
    enterUciMode(true);
    return false;
}

bool xboard(const CommandArgs&) {
    enterXboardMode();
    return false;
}

// A person at the console waits for the engine's answer: nothing typed is
// read during a search (only the end of input is noticed, and ends the run).
constexpr During W = During::Wait;

//   name        args              guard        run        thinking pondering analysing  help
const Command kRows[] = {
    {"adios", Args::None, nullptr, quitRun, W, W, W, "adios\t\tSalir de la aplicacion.\n"},
    {"ayuda", Args::None, nullptr, help, W, W, W, "ayuda\t\tMostrar la lista de comandos.\n"},
    {"bench", Args::None, nullptr, bench, W, W, W, "bench\t\tTest de rendimiento (tarda 20 minutos).\n"},
    {"book", Args::None, nullptr, book, W, W, W, "book\t\tBusca la posicion actual en el libro de aperturas.\n"},
    {"deshacer", Args::None, nullptr, takeBack, W, W, W, "deshacer\tDeshace el ultimo movimiento.\n"},
    {"empezar", Args::None, nullptr, start, W, W, W, "empezar\t\tIniciar una nueva partida.\n"},
    {"eval", Args::None, nullptr, eval, W, W, W, "eval\t\tMuestra la evaluacion estatica de la posicion.\n"},
    {"fen", Args::RestOfLine, nullptr, fen, W, W, W,
     "fen x\t\tImportar posicion x, descrita en notacion Forsyth-Edwards.\n"},
    {"off", Args::None, nullptr, bothSidesToInput, W, W, W, "off\t\tEl ordenador deja de jugar.\n"},
    {"on", Args::None, gameRunning, engineTakesTheMove, W, W, W,
     "on\t\tEl ordenador juega con el bando al que le toca mover.\n"},
    {"perft", Args::None, nullptr, perft, W, W, W, "perft\t\tEjecuta un test del generador de movimientos.\n"},
    {"prof", Args::Integer, nullptr, fixedDepth, W, W, W, "prof x\t\tFija la profundidad de busqueda.\n"},
    {"t", Args::None, nullptr, board, W, W, W, "t\t\tMostrar el tablero.\n"},
    {"tiempo", Args::Integer, nullptr, secondsPerMove, W, W, W,
     "tiempo x\tFija el tiempo de busqueda (en segundos).\n"},
    // Not listed in the help.
    {"nivel", Args::Integer, nullptr, level, W, W, W, nullptr},
    {"busqueda", Args::RestOfLine, nullptr, searchWord, W, W, W, nullptr},
    {"fischer", Args::RestOfLine, nullptr, fischer, W, W, W, nullptr},
    {"posicion", Args::Integer, nullptr, position, W, W, W, nullptr},
    {"test", Args::None, nullptr, test, W, W, W, nullptr},
    {"uci", Args::RestOfLine, nullptr, uci, W, W, W, nullptr},
    {"xboard", Args::None, nullptr, xboard, W, W, W, nullptr},
    {"quit", Args::None, nullptr, quitRun, W, W, W, nullptr},
};

bool help(const CommandArgs&) {
    std::fputs("\nCOMANDO\t\tFUNCION\n", stdout);
    std::fputs("-------\t\t-------\n", stdout);
    for (const Command& c : kRows)
        if (c.help) std::fputs(c.help, stdout);
    std::fputs("\nPara introducir un movimiento, usar las coordenadas: e2e4, e7e8d (promocion).\n\n", stdout);
    return false;
}

}  // namespace

const CommandTable& consoleCommands() {
    static const CommandTable table{kRows, int(sizeof kRows / sizeof kRows[0]), illegal, recordFull};
    return table;
}

namespace {

// A person at the console: a prompt before every word, the thinking table,
// the engine's moves with a mate marked, set-ups echoed, and a goodbye.
class ConsoleProtocol : public WordProtocol {
  public:
    ConsoleProtocol() : WordProtocol(consoleCommands(), "# input queue full: a line was dropped") {}

    // "adios", "quit" or the end of input: the console says goodbye and waits
    // for a key. The farewell is the program's own, word for word, the old
    // name in it included: users and scripts know it so.
    int finish() override {
        std::fputs("# Gracias por jugar con Ulmaro. Pulse una tecla para salir...", stdout);
        readInputByte();
        return 0;
    }
    void greet() override {
        std::printf("# Ajedrez %s, version %s.\n", kEngineName, kEngineVersion);
        std::fputs(
            "# Un motor de ajedrez de consola en C++: teclee xboard para usarlo desde una "
            "interfaz grafica.\n",
            stdout);
        std::fputs("# Teclee ayuda para ver la lista de comandos.\n", stdout);
    }
    void listen() override { listenForEndOfInput(); }
    SearchReporter& reporter() override { return thinking_; }

    void recordFullNoMove() const override {
        std::printf("# El ordenador no juega: la partida ya tiene %d semijugadas.\n", kMaxGamePlies);
    }
    void resigns() const override {}
    void engineMove(Move m, bool mates) const override {
        std::fputs("move ", stdout);
        printMove(m);
        std::fputs(mates ? "#\n" : "\n", stdout);
    }
    void settingUp(const char* fen) const override { std::printf("# FEN %s\n", fen); }
    BookListing bookListing() const override { return BookListing::Console; }

  protected:
    void prompt() override { std::printf("# %s: ", kEngineName); }

  private:
    ConsoleThinking thinking_;
};

}  // namespace

Protocol& consoleProtocol() {
    static ConsoleProtocol protocol;
    return protocol;
}

bool handleConsoleCommand(const char* word) { return runCommand(consoleCommands(), word); }
