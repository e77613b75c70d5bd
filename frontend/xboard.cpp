// The engine side of the xboard protocol, version 2: every command word a GUI
// sends between searches, and moves.
#include "frontend/xboard.h"

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "core/position.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/setup.h"
#include "frontend/table.h"
#include "frontend/timecontrol.h"
#include "frontend/usermove.h"
#include "frontend/version.h"
#include "movegen/makemove.h"
#include "search/tt.h"

namespace {
void errorReply(const char* word) { std::printf("Error (unknown command or illegal move): %s\n", word); }

void level() {
    char moves[kWordSize], base[kWordSize], increment[kWordSize];
    if (readWord(moves) && readWord(base) && readWord(increment)) applyLevel(moves, base, increment);
}
}  // namespace

bool handleXboardCommand(const char* word) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    char arg[kWordSize];
    int n = 0;

    if (is("accepted")) {
        readWord(arg);
        return false;
    }
    if (is("black")) return false;
    if (is("bk")) {
        std::fputs(" ", stdout);
        probeBook(BookListing::Console);
        std::fputs("\n", stdout);
        return false;
    }
    if (is("easy")) {
        game.ponderOn = false;
        return false;
    }
    if (is("force")) {
        game.ponderAllowed = false;
        bothToInput();
        return false;
    }
    if (is("go") && !game.gameOver) {
        engineTakesSideToMove();
        return false;
    }
    if (is("hard")) {
        game.ponderOn = true;
        game.ponderMove = 0;
        return false;
    }
    if (is("hint")) {
        showHint();
        return false;
    }
    if (is("level")) {
        level();
        return false;
    }
    if (is("new")) {
        game.analyzing = false;  // a new game ends an analysis, running or not
        game.userPlays[White] = true;
        game.userPlays[Black] = false;
        setUpBuiltinPosition(0);
        newGameBudget();
        game.gameOver = false;
        game.bookMisses = 0;
        game.ponderAllowed = false;
        return false;
    }
    if (is("otim")) {
        readInteger(n);
        return false;
    }
    if (is("post")) return false;  // thinking lines are always sent
    if (is("protover")) {
        if (!readInteger(n)) n = 0;
        if (n == 2)
            std::printf("feature time=1 colors=0 analyze=1 variants=\"normal\" san=0 setboard=1 "
                        "myname=\"%s v%s\" reuse=0 done=1 \n",
                        kEngineName, kEngineVersion);
        else
            std::printf("Error (unsupported protocol version %d): protover\n", n);
        return false;
    }
    if (is("random")) return false;
    if (is("rejected")) {
        readWord(arg);
        return false;
    }
    if (is("remove") && pos.movesMade >= 2) {
        if (!game.gameOver) {
            takeBack();
            takeBack();
            game.ponderAllowed = false;
            renewTable();
        }
        return false;
    }
    if (is("result")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        markGameOver();
        return false;
    }
    if (is("sd")) {
        if (readInteger(n)) setFixedDepth(n);
        return false;
    }
    if (is("setboard")) {
        char text[kRestOfLineSize];
        readRestOfLine(text);
        game.analyzing = false;  // so does a new position
        if (setUpPosition(text)) {
            bothToInput();
            game.ponderAllowed = false;
        } else {
            game.gameOver = true;
            std::fputs("tellusererror Illegal position.\n", stdout);
        }
        return false;
    }
    if (is("analyze")) {
        game.analyzing = true;
        engineTakesSideToMove();
        return false;
    }
    if (is("exit")) {
        // Leaving analysis leaves both colours to input, so no engine move follows.
        game.analyzing = false;
        bothToInput();
        return false;
    }
    if (is(".")) return false;
    if (is("st")) {
        if (readInteger(n)) setSecondsPerMove(n);
        return false;
    }
    if (is("time")) {
        if (readInteger(n)) applyClock(n);
        return false;
    }
    if (is("undo")) {
        // In an analysis a finished game is only a position on the board: taking
        // its last move back lets the analysis go on.
        if (!game.gameOver || game.analyzing) {
            if (takeBack() && game.analyzing) game.gameOver = false;
            game.ponderAllowed = false;
        }
        return false;
    }
    if (is("white") || is("xboard")) return false;

    if (playUserMove(word)) return true;
    errorReply(word);
    return false;
}
