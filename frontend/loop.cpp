#include "frontend/loop.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/attacks.h"
#include "core/keys.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/console.h"
#include "frontend/engineturn.h"
#include "frontend/game.h"
#include "frontend/gameend.h"
#include "frontend/input.h"
#include "frontend/listen.h"
#include "frontend/mode.h"
#include "frontend/runbounds.h"
#include "frontend/setup.h"
#include "frontend/timecontrol.h"
#include "frontend/xboard.h"
#include "movegen/movelist.h"
#include "search/search.h"
#include "search/tt.h"

namespace {
// The analysis of the current position has run to its end; it is run again
// when the position changes or the search was interrupted.
bool analysisCurrent = false;
HashKey analysedKey = 0;
int analysedMoves = -1;

void analyse() {
    think(searchLimitsFor(SearchKind::Analysis));
    analysisCurrent = !wordPending();
    analysedKey = pos.key;
    analysedMoves = pos.movesMade;
}

bool analysisStale() {
    return !analysisCurrent || analysedKey != pos.key || analysedMoves != pos.movesMade;
}

// "adios", "quit" or the end of input: the console says goodbye and waits for a key.
int farewell() {
    if (consoleMode()) {
        std::fputs("# Gracias por jugar con Ulmaro. Pulse una tecla para salir...", stdout);
        readInputByte();
    }
    return 0;
}

void startUp(int argc, char** argv) {
    platformInit();
    initAttacks();
    initKeys();
    plyStart[0] = 0;
    hashBuckets = runBounds.hashBuckets ? runBounds.hashBuckets : kDefaultHashBuckets;
    resetTimeControl();
    if (!openBook()) std::fputs("# ERROR: libro de aperturas TorvoBook.bin no encontrado.\n", stdout);
    game = GameControl{};
    inputMode = InputMode::Console;
    analysisCurrent = false;
    resetListening();
    setInputHook(listenDuringSearch);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "xboard") == 0) enterXboardMode();
    if (consoleMode()) {
        std::fputs("# Ajedrez Torvo Chess, version 1.2.1 ZQ.\n", stdout);
        std::fputs("# Un motor de ajedrez de consola en C++: teclee xboard para usarlo desde una "
                   "interfaz grafica.\n",
                   stdout);
        std::fputs("# Teclee ayuda para ver la lista de comandos.\n", stdout);
    }
    bothToInput();
}
}  // namespace

int runEngine(int argc, char** argv) {
    startUp(argc, argv);
    if (!setUpBuiltinPosition(0)) {
        std::fputs("No se ha podido importar la posicion inicial.\n", stdout);
        std::fputs("Pulse ENTER para salir...", stdout);
        readInputByte();
        return 1;
    }

    char word[kWordSize];
    for (;;) {
        for (;;) {
            if (wordPending()) break;
            if (game.analyzing) {
                if (!analysisStale()) break;
                analyse();
                continue;
            }
            if (game.userPlays[pos.side]) break;
            playEngineMove();
        }
        if (!consoleMode() && !wordPending() && !game.analyzing) ponder();
        if (consoleMode()) std::fputs("# Torvo Chess: ", stdout);
        if (!nextWord(word)) return farewell();
        if (std::strcmp(word, "adios") == 0 || std::strcmp(word, "quit") == 0) return farewell();
        if (std::strcmp(word, "analyze") == 0) analysisCurrent = false;
        const bool moved = consoleMode() ? handleConsoleCommand(word) : handleXboardCommand(word);
        if (moved) checkGameEnd();
    }
}
