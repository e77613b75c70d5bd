#include "frontend/engineturn.h"

#include <cstdio>

#include "book/book.h"
#include "core/movetext.h"
#include "core/position.h"
#include "frontend/game.h"
#include "frontend/gameend.h"
#include "frontend/input.h"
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
    countBookMiss();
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
    limits.output = consoleMode()       ? ThinkingOutput::Console
                    : game.postThinking ? ThinkingOutput::Protocol
                                        : ThinkingOutput::Silent;
    limits.statistics = true;
    limits.ponderMove = game.ponderMove;
    applyRunBounds(limits);
    return limits;
}

void takeEngineTurn() {
    int score = 0;
    Move best = bookMove(consoleMode() ? BookListing::Console : BookListing::Protocol);
    if (!best) {
        score = runSearch(searchLimitsFor(SearchKind::Move), SearchActivity::Thinking);
        if (searchAborted()) return;  // the game was left, or the program ends
        best = search.bestMove;
    }
    if (score < kResignScore) {
        endGame(pos.side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
        return;
    }
    // A search that met a dead draw at the root found no move; a legal one is still played.
    if (!best) best = firstLegalMove();
    if (best) {
        playEngineMove(best);
        std::fputs("move ", stdout);
        printMove(best);
        std::fputs(score == 9999 ? "#\n" : "\n", stdout);
        checkGameEnd();
        return;
    }
    std::fputs("# No hay movimientos legales.\n", stdout);
    engineStopsPlaying();
}

void ponder() {
    const Move expected = search.pv[0][1];
    setPonderMove(expected && isLegalHere(expected) ? expected : 0);
    // A word that came during the last search is answered first.
    if (!game.ponderOn || !game.ponderAllowed || deferredWordWaiting()) return;
    setPondering(true);
    if (game.ponderMove && makeMove(game.ponderMove)) {
        runSearch(searchLimitsFor(SearchKind::Ponder), SearchActivity::Pondering);
        takeBack();
    } else {
        setPonderMove(0);
        runSearch(searchLimitsFor(SearchKind::Ponder), SearchActivity::Pondering);
    }
    setPondering(false);
}

void analyse() { runSearch(searchLimitsFor(SearchKind::Analysis), SearchActivity::Analysing); }

void testSearch() { runSearch(searchLimitsFor(SearchKind::Move), SearchActivity::Thinking); }
