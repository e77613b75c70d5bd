#include "frontend/console.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/fen.h"
#include "core/position.h"
#include "eval/eval.h"
#include "frontend/board.h"
#include "frontend/input.h"
#include "frontend/movetext.h"
#include "frontend/playmove.h"
#include "frontend/settings.h"
#include "movegen/makemove.h"
#include "movegen/perft.h"
#include "tools/bench.h"

namespace {
constexpr int kOneHourCs = 360000;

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

void bothToInput() { settings.userPlays[White] = settings.userPlays[Black] = 1; }

// Runs a tool with the opening book switched off.
template <typename Tool>
void withoutBook(Tool tool) {
    std::uint8_t saved = settings.bookAvailable;
    settings.bookAvailable = 0;
    tool();
    settings.bookAvailable = saved;
}
}  // namespace

bool handleConsoleCommand(const char* word) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    int n = 0;

    if (is("ayuda")) {
        for (const char* line : kHelpText) std::fputs(line, stdout);
        return false;
    }
    if (is("bench")) {
        withoutBook(runBenchmark);
        return false;
    }
    if (is("book")) {
        if (settings.bookAvailable) {
            Move m = probeBook();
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
        if (settings.gameOver) {
            std::fputs("# Imposible deshacer jugada.\n", stdout);
            return false;
        }
        if (!takeBack()) std::fputs("# Imposible deshacer jugada.\n", stdout);
        settings.ponderAllowed = 0;
        bothToInput();
        return false;
    }
    if (is("empezar")) {
        bothToInput();
        loadBuiltinPosition(0);
        if (settings.outputMode == 0) showBoard();
        settings.bookMisses = 0;
        settings.ponderAllowed = 0;
        return false;
    }
    if (is("eval")) {
        printEvaluation();
        return false;
    }
    if (is("fen")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        settings.ponderAllowed = 0;
        bothToInput();
        if (!importFen(text)) {
            std::fputs("No se ha podido importar la posicion.\n", stdout);
            loadBuiltinPosition(0);
            std::fputs("Importada posicion inicial.\n", stdout);
        }
        if (settings.outputMode == 0) showBoard();
        return false;
    }
    if (is("off")) {
        settings.ponderAllowed = 0;
        bothToInput();
        return false;
    }
    if (is("on") && !settings.gameOver) {
        settings.userPlays[pos.side] = 0;
        settings.userPlays[pos.side ^ 1] = 1;
        return false;
    }
    if (is("perft")) {
        perftTable();
        return false;
    }
    if (is("posicion")) {
        if (readInteger(n)) loadBuiltinPosition(n);
        settings.ponderAllowed = 0;
        bothToInput();
        showBoard();
        return false;
    }
    if (is("prof")) {
        if (readInteger(n) && n >= 1) {
            settings.timeBudget = kOneHourCs;
            settings.maxDepth = n > 64 ? 64 : n;
            settings.timeControl = 0;
        }
        return false;
    }
    if (is("t")) {
        showBoard();
        return false;
    }
    if (is("test")) {
        withoutBook(runTestSearch);
        return false;
    }
    if (is("tiempo")) {
        if (readInteger(n) && n >= 1) {
            settings.timeBudget = n <= 3600 ? n * 100 : kOneHourCs;
            settings.maxDepth = 64;
            settings.timeControl = 0;
        }
        return false;
    }
    if (is("xboard")) {
        settings.xboardMode = 1;
        settings.outputMode = 1;
        std::fputs("\n", stdout);
        return false;
    }
    if (playUserMove(word)) return true;
    std::fputs("# Comando ilegal.\n", stdout);
    return false;
}
