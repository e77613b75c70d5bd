// Program entry and the main loop: the engine's turn, pondering, and one
// word of input at a time for the console or the xboard handler.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "core/fen.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/console.h"
#include "frontend/gameend.h"
#include "frontend/input.h"
#include "frontend/movetext.h"
#include "frontend/settings.h"
#include "frontend/xboard.h"
#include "movegen/attacks.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"

namespace {
constexpr int kResignScore = -900;
constexpr int kPonderBudgetCs = 3600;

// The analysis of the current position has run to its end; it is run again
// when the position changes or the search was interrupted.
bool analysisCurrent = false;
HashKey analysedKey = 0;
int analysedMoves = -1;

void setDefaults() {
    plyStart[0] = 0;
    hashBuckets = kDefaultHashBuckets;
    settings.maxDepth = 64;
    settings.xboardMode = 0;
    settings.outputMode = 0;
    settings.timeBudget = 500;
    settings.verbose = 1;
    settings.timeControl = 0;
}

void analyse() {
    think();
    analysisCurrent = !pendingWord[0] && !pendingEndOfInput;
    analysedKey = pos.key;
    analysedMoves = pos.movesMade;
}

bool analysisStale() {
    return !analysisCurrent || analysedKey != pos.key || analysedMoves != pos.movesMade;
}

void engineMoves() {
    const int score = think();
    if (score < kResignScore) {
        settings.userPlays[White] = settings.userPlays[Black] = 1;
        settings.ponderAllowed = 0;
        settings.gameOver = 1;
        std::fputs(pos.side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n", stdout);
        return;
    }
    if (search.bestMove) {
        makeMove(search.bestMove);
        std::fputs("move ", stdout);
        printMove(search.bestMove);
        std::fputs(score == 9999 ? "#\n" : "\n", stdout);
        checkGameEnd();
        return;
    }
    std::fputs("# No hay movimientos legales.\n", stdout);
    settings.userPlays[pos.side] = 1;
}

// The reply the last search expected, when it is legal here; then, when
// allowed, a search on the opponent's time.
void ponder() {
    settings.ponderMove = 0;
    int count = generateMoves(0);
    for (int i = plyStart[0]; i < plyStart[0] + count; ++i) {
        Move m = moveStack[i].move;
        if (m != search.pv[0][1]) continue;
        if (makeMove(m)) {
            takeBack();
            settings.ponderMove = m;
        }
        break;
    }
    if (!settings.ponderOn || !settings.ponderAllowed) return;
    const int savedBudget = settings.timeBudget;
    settings.pondering = 1;
    settings.timeBudget = kPonderBudgetCs;
    if (settings.ponderMove && makeMove(settings.ponderMove)) {
        think();
        takeBack();
    } else {
        settings.ponderMove = 0;
        think();
    }
    settings.pondering = 0;
    settings.timeBudget = savedBudget;
}

[[noreturn]] void quit() {
    if (settings.xboardMode == 0) {
        std::fputs("# Gracias por jugar con Ulmaro. Pulse una tecla para salir...", stdout);
        readInputByte();
    }
    std::exit(0);
}

// The next word: one kept from an interrupted analysis, else one from input.
bool nextWord(char* word) {
    if (pendingWord[0]) {
        std::strcpy(word, pendingWord);
        pendingWord[0] = 0;
        return true;
    }
    if (pendingEndOfInput) return false;
    return readWord(word);
}
}  // namespace

int main(int argc, char** argv) {
    platformInit();
    initAttacks();
    setDefaults();
    settings.bookAvailable = openBook();
    if (!settings.bookAvailable)
        std::fputs("# ERROR: libro de aperturas TorvoBook.bin no encontrado.\n", stdout);
    settings.bookMisses = 0;
    settings.ponderOn = settings.pondering = settings.ponderAllowed = settings.analyzing = 0;
    settings.ponderMove = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "xboard") == 0) {
            settings.xboardMode = 1;
            settings.outputMode = 1;
            std::fputs("\n", stdout);
        }
    if (settings.xboardMode == 0) {
        std::fputs("# Ajedrez Torvo Chess, version 1.2.1 ZQ.\n", stdout);
        std::fputs("# Un motor de ajedrez de consola en C++: teclee xboard para usarlo desde una "
                   "interfaz grafica.\n",
                   stdout);
        std::fputs("# Teclee ayuda para ver la lista de comandos.\n", stdout);
    }
    settings.userPlays[White] = settings.userPlays[Black] = 1;
    if (!loadBuiltinPosition(0)) {
        std::fputs("No se ha podido importar la posicion inicial.\n", stdout);
        std::fputs("Pulse ENTER para salir...", stdout);
        readInputByte();
        return 1;
    }

    char word[kWordSize];
    for (;;) {
        for (;;) {
            if (pendingWord[0] || pendingEndOfInput) break;
            if (settings.analyzing) {
                if (!analysisStale()) break;
                analyse();
                continue;
            }
            if (settings.userPlays[pos.side] != 0) break;
            engineMoves();
        }
        if (settings.xboardMode && !pendingWord[0] && !pendingEndOfInput && !settings.analyzing)
            ponder();
        if (settings.outputMode == 0) std::fputs("# Torvo Chess: ", stdout);
        if (!nextWord(word)) quit();
        if (std::strcmp(word, "adios") == 0 || std::strcmp(word, "quit") == 0) quit();
        if (std::strcmp(word, "analyze") == 0) analysisCurrent = false;
        bool moved = settings.xboardMode ? handleXboardCommand(word) : handleConsoleCommand(word);
        if (moved) checkGameEnd();
    }
}
