#include "frontend/loop.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "book/book.h"
#include "core/attacks.h"
#include "core/keys.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/engine/bookpath.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/options.h"
#include "frontend/engine/runbounds.h"
#include "frontend/engine/tablesize.h"
#include "frontend/game/game.h"
#include "frontend/game/timecontrol.h"
#include "frontend/output/version.h"
#include "frontend/protocol/protocol.h"
#include "frontend/protocol/uci.h"
#include "frontend/protocol/xboard.h"
#include "search/search.h"
#include "search/tt.h"

namespace {
bool hasArgument(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], word) == 0) return true;
    return false;
}

void startUp(int argc, char** argv) {
    platformInit();
    if (!initAttacks()) {
        std::fputs("# Error interno: tabla de ataques inconsistente.\n", stdout);
        std::exit(1);
    }
    initKeys();
    resetTimeControl();
    const bool uci = hasArgument(argc, argv, "uci");
    // A UCI engine says nothing before the GUI's "uci".
    if (!openBookByName(kBookFileName) && !uci)
        std::printf("# ERROR: libro de aperturas %s no encontrado.\n", kBookFileName);
    resetGame();
    useProtocol(consoleProtocol());
    resetQuit();
    listenAndReportThroughProtocol();
    resetEngineOptions();
    engineSearch().prepare(1);
    sizeTable(runBounds.hashBuckets ? runBounds.hashBuckets : kDefaultHashBuckets);
    // The protocol, from the arguments: the console unless one names another.
    if (uci) {
        enterUciMode(false);
    } else {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "xboard") == 0) enterXboardMode();
    }
    activeProtocol().greet();
}

void printUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: torvo [xboard | uci | --help | --version]\n"
                 "       torvo analyse [options] FILE...  (annotates games: torvo analyse --help)\n"
                 "       torvo tune [options] --games FILE  (fits the strong evaluation: torvo tune --help)\n"
                 "\n"
                 "%s %s, a chess engine.\n"
                 "  (no argument)  the Spanish console: type \"ayuda\" for the commands; a GUI may\n"
                 "                 also start the engine this way and send \"uci\" first\n"
                 "  xboard         the xboard/WinBoard protocol, version 2\n"
                 "  uci            the UCI protocol\n"
                 "  --help         this text\n"
                 "  --version      the version\n"
                 "\n"
                 "The opening book %s is looked for in the working directory, beside the\n"
                 "program, then in the installed data folder.\n",
                 kEngineName, kEngineVersion, kBookFileName);
}

// The arguments the program knows; any other is a mistake of its caller.
bool knownArgument(const char* word) {
    for (const char* known : {"xboard", "uci", "--help", "-h", "--version"})
        if (std::strcmp(word, known) == 0) return true;
    return false;
}
}  // namespace

int startEngine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!knownArgument(argv[i])) {
            std::fprintf(stderr, "torvo: unknown argument %s\n", argv[i]);
            printUsage(stderr);
            return kUsageError;
        }
    if (hasArgument(argc, argv, "--help") || hasArgument(argc, argv, "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (hasArgument(argc, argv, "--version")) {
        std::printf("%s %s\n", kEngineName, kEngineVersion);
        return 0;
    }
    startUp(argc, argv);
    if (!setUpBuiltinGame(0)) {
        std::fputs("No se ha podido importar la posicion inicial.\n", stdout);
        std::fputs("Pulse ENTER para salir...", stdout);
        readInputByte();
        return 1;
    }
    return kEngineRunning;
}

int runEngine(int argc, char** argv) {
    const int status = startEngine(argc, argv);
    if (status != kEngineRunning) return status;
    // The console may hand over to xboard or UCI on their word: the protocol
    // in use runs every round, and ends the run.
    for (;;) {
        Protocol& protocol = activeProtocol();
        if (protocol.runTurn()) continue;
        const int exitStatus = protocol.finish();
        // The helpers of the last search may still be finishing their nodes:
        // they read the network in use and the table, which the program's
        // end destroys.
        engineSearch().waitIdle();
        return exitStatus;
    }
}
