#include "frontend/engineturn.h"

#include <cstdio>

#include "book/book.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/game.h"
#include "frontend/gameend.h"
#include "frontend/mode.h"
#include "frontend/runbounds.h"
#include "frontend/timecontrol.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "search/search.h"
#include "search/state.h"

namespace {
constexpr int kResignScore = -900;
constexpr int kPonderBudgetCs = 3600;
constexpr int kMaxBookMisses = 4;

// A move from the book while the game is young; a record that does not fit
// the position (a damaged book, a key collision) is not played.
Move bookMove() {
    if (!bookAvailable() || game.bookMisses >= kMaxBookMisses) return 0;
    const Move m = probeBook(consoleMode() ? BookListing::Console : BookListing::Protocol);
    if (m && isLegal(m)) return m;
    ++game.bookMisses;
    return 0;
}
}  // namespace

SearchLimits searchLimitsFor(SearchKind kind) {
    SearchLimits limits;
    limits.timeBudget = kind == SearchKind::Ponder ? kPonderBudgetCs : timeControl.timeBudget;
    limits.maxDepth = timeControl.maxDepth;
    limits.kind = kind;
    limits.output = consoleMode() ? ThinkingOutput::Console : ThinkingOutput::Protocol;
    limits.statistics = true;
    limits.ponderMove = game.ponderMove;
    limits.maxNodes = runBounds.maxNodes;
    if (runBounds.maxDepth > 0 && limits.maxDepth > runBounds.maxDepth) limits.maxDepth = runBounds.maxDepth;
    return limits;
}

void playEngineMove() {
    int score = 0;
    if (const Move m = bookMove()) {
        search.bestMove = m;
    } else {
        score = think(searchLimitsFor(SearchKind::Move));
    }
    if (score < kResignScore) {
        endGame(pos.side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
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
    game.userPlays[pos.side] = true;
}

void ponder() {
    const Move expected = search.pv[0][1];
    game.ponderMove = expected && isLegalHere(expected) ? expected : 0;
    if (!game.ponderOn || !game.ponderAllowed) return;
    game.pondering = true;
    if (game.ponderMove && makeMove(game.ponderMove)) {
        think(searchLimitsFor(SearchKind::Ponder));
        takeBack();
    } else {
        game.ponderMove = 0;
        think(searchLimitsFor(SearchKind::Ponder));
    }
    game.pondering = false;
}
