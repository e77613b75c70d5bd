#include "frontend/engineturn.h"

#include <cstdio>

#include "book/book.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/game.h"
#include "frontend/gameend.h"
#include "frontend/listen.h"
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
}  // namespace

Move bookMove(BookListing listing) {
    if (!bookAvailable() || game.bookMisses >= kMaxBookMisses) return 0;
    // A record that does not fit the position (a damaged book, a key
    // collision) is not played.
    const Move m = probeBook(listing);
    if (m && isLegal(m)) return m;
    ++game.bookMisses;
    return 0;
}

SearchLimits searchLimitsFor(SearchKind kind) {
    SearchLimits limits;
    // An analysis has no time limit: only input, a mate or the depth ends it.
    limits.timeBudgetMs = kind == SearchKind::Ponder     ? budgetMs(kPonderBudgetCs)
                          : kind == SearchKind::Analysis ? kNoTimeLimit
                                                         : budgetMs(timeControl.timeBudget);
    limits.maxDepth = timeControl.maxDepth;
    limits.kind = kind;
    limits.output = consoleMode() ? ThinkingOutput::Console : ThinkingOutput::Protocol;
    limits.statistics = true;
    limits.ponderMove = game.ponderMove;
    applyRunBounds(limits);
    return limits;
}

void playEngineMove() {
    int score = 0;
    if (const Move m = bookMove(consoleMode() ? BookListing::Console : BookListing::Protocol)) {
        search.bestMove = m;
    } else {
        score = think(searchLimitsFor(SearchKind::Move));
        if (quitRequested()) return;  // "quit" came during the search
    }
    if (score < kResignScore) {
        endGame(pos.side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
        return;
    }
    // A search that ended before its first iteration (no time, "?" at once) or
    // that met a dead draw at the root found no move; a legal one is still played.
    if (!search.bestMove) search.bestMove = firstLegalMove();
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
    // A word that came during the last search is answered first.
    if (!game.ponderOn || !game.ponderAllowed || wordPending()) return;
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
