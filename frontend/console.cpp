// The Spanish console: every command word a person can type, and moves.
#include "frontend/console.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/movetext.h"
#include "core/position.h"
#include "eval/eval.h"
#include "frontend/board.h"
#include "frontend/engineturn.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/mode.h"
#include "frontend/setup.h"
#include "frontend/timecontrol.h"
#include "frontend/uci.h"
#include "frontend/usermove.h"
#include "movegen/makemove.h"
#include "movegen/perft.h"
#include "search/search.h"
#include "tools/bench.h"

namespace {

const char* const kHelpText[] = {
    "\nCOMANDO\t\tFUNCION\n",
    "-------\t\t-------\n",
    "adios\t\tSalir de la aplicacion.\n",
    "ayuda\t\tMostrar la lista de comandos.\n",
    "bench\t\tTest de rendimiento (tarda 20 minutos).\n",
    "book\t\tBusca la posicion actual en el libro de aperturas.\n",
    "deshacer\tDeshace el ultimo movimiento.\n",
    "empezar\t\tIniciar una nueva partida.\n",
    "eval\t\tMuestra la evaluacion estatica de la posicion.\n",
    "fen x\t\tImportar posicion x, descrita en notacion Forsyth-Edwards.\n",
    "off\t\tEl ordenador deja de jugar.\n",
    "on\t\tEl ordenador juega con el bando al que le toca mover.\n",
    "perft\t\tEjecuta un test del generador de movimientos.\n",
    "prof x\t\tFija la profundidad de busqueda.\n",
    "t\t\tMostrar el tablero.\n",
    "tiempo x\tFija el tiempo de busqueda (en segundos).\n",
    "\nPara introducir un movimiento, usar las coordenadas: e2e4, e7e8d (promocion).\n\n",
};

}  // namespace

bool handleConsoleCommand(const char* word) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    int n = 0;

    if (is("ayuda")) {
        for (const char* line : kHelpText) std::fputs(line, stdout);
        return false;
    }
    if (is("bench")) {
        // The benchmark leaves its last position on the board, nobody to move it.
        runBenchmark(searchLimitsFor(SearchKind::Move), setUpBuiltinPosition);
        bothToInput();
        return false;
    }
    if (is("book")) {
        if (bookAvailable()) {
            const Move m = probeBook(BookListing::Console);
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
    if (is("deshacer")) {
        if (game.gameOver) {
            std::fputs("# Imposible deshacer jugada.\n", stdout);
            return false;
        }
        if (!takeBack()) std::fputs("# Imposible deshacer jugada.\n", stdout);
        game.ponderAllowed = false;
        bothToInput();
        return false;
    }
    if (is("empezar")) {
        bothToInput();
        setUpBuiltinPosition(0);
        showBoard();
        game.bookMisses = 0;
        game.ponderAllowed = false;
        return false;
    }
    if (is("eval")) {
        printEvaluation();
        return false;
    }
    if (is("fen")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        game.ponderAllowed = false;
        bothToInput();
        if (!setUpPosition(text)) {
            std::fputs("No se ha podido importar la posicion.\n", stdout);
            setUpBuiltinPosition(0);
            std::fputs("Importada posicion inicial.\n", stdout);
        }
        showBoard();
        return false;
    }
    if (is("off")) {
        game.ponderAllowed = false;
        bothToInput();
        return false;
    }
    if (is("on") && !game.gameOver) {
        engineTakesSideToMove();
        return false;
    }
    if (is("perft")) {
        perftTable();
        return false;
    }
    if (is("posicion")) {
        if (readInteger(n)) setUpBuiltinPosition(n);
        game.ponderAllowed = false;
        bothToInput();
        showBoard();
        return false;
    }
    if (is("prof")) {
        if (readInteger(n)) setFixedDepth(n);
        return false;
    }
    if (is("t")) {
        showBoard();
        return false;
    }
    if (is("test")) {
        // One search of the position with the current settings; nothing is played.
        think(searchLimitsFor(SearchKind::Move));
        return false;
    }
    if (is("tiempo")) {
        if (readInteger(n)) setSecondsPerMove(n);
        return false;
    }
    if (is("uci")) {
        char rest[kRestOfLineSize];
        readRestOfLine(rest);
        enterUciMode(true);
        return false;
    }
    if (is("xboard")) {
        enterXboardMode();
        return false;
    }
    if (playUserMove(word)) return true;
    std::fputs("# Comando ilegal.\n", stdout);
    return false;
}
