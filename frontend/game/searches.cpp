#include "frontend/game/searches.h"

#include <cstdio>

#include "book/book.h"
#include "core/movetext.h"
#include "core/position.h"
#include "core/timeunits.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/options.h"
#include "frontend/engine/runbounds.h"
#include "frontend/game/game.h"
#include "frontend/game/gameend.h"
#include "frontend/game/timecontrol.h"
#include "frontend/output/booklist.h"
#include "frontend/output/protocolwords.h"
#include "movegen/legal.h"
#include "search/search.h"

namespace {
constexpr int kResignScore = -900;
// The score of a move that mates at once (mated at ply 1).
constexpr int kMatesWithThisMove = kMateScore - 1;
constexpr std::int64_t kPonderBudgetMs = 36 * kMsPerSecond;

bool searching = false;
SearchActivity activity = SearchActivity::Thinking;
SearchResult lastResult{};
bool endedByInput = false;
}  // namespace

const SearchResult& runSearch(const SearchLimits& limits, SearchActivity kind) {
    searching = true;
    activity = kind;
    endedByInput = false;
    lastResult = engineSearch().think(gameBoard(), limits);
    searching = false;
    return lastResult;
}

SearchActivity searchActivity() { return activity; }

bool analysisRunning() { return searching && activity == SearchActivity::Analysing; }

Move analysisBestMove() { return engineSearch().bestSoFar(); }

void endSearchByInput() {
    engineSearch().cancel();
    endedByInput = true;
}

bool searchEndedByInput() { return endedByInput; }

Move bookMove(BookListing listing) {
    // The book's moves are standard chess: a Chess960 game never asks it.
    if (gamePosition().chess960) return 0;
    if (!bookAvailable() || !engineOptions.ownBook || game.bookMisses >= kMaxBookMisses) return 0;
    // A record that does not fit the position (a damaged book, a key
    // collision) is not played.
    const Move m = listBookMoves(gamePosition(), listing);
    if (m && isLegal(gamePosition(), m)) return m;
    countBookMiss();
    return 0;
}

SearchLimits searchLimitsFor(SearchKind kind) {
    SearchLimits limits;
    // An analysis has no time limit: only input, a mate or the depth ends it.
    limits.timeBudgetMs = kind == SearchKind::Ponder     ? searchTimeMs(kPonderBudgetMs)
                          : kind == SearchKind::Analysis ? kNoTimeLimit
                                                         : searchTimeMs(timeControl.budgetMs);
    limits.maxDepth = timeControl.maxDepth;
    limits.kind = kind;
    limits.ponderMove = kind == SearchKind::Ponder ? game.ponderMove : 0;
    applyEngineOptions(limits);
    // Under a clock (not a fixed time per move) the strong search plans its move's time itself.
    if (kind == SearchKind::Move) limitByLevel(limits, gamePosition().moveNumber, engineOptions.moveOverheadMs);
    applyRunBounds(limits);
    return limits;
}

void takeEngineTurn() {
    // A move the game cannot record is not played: the engine leaves the side
    // to input (a take-back makes room again). A guard only: the fifty-move
    // rule ends every game from a legal position long before.
    if (gameRecordFull()) {
        protocolWords().recordFullNoMove();
        engineStopsPlaying();
        return;
    }
    int score = 0;
    Move reply = 0;
    Move best = bookMove(protocolWords().bookListing());
    if (!best) {
        const SearchResult& result = runSearch(searchLimitsFor(SearchKind::Move), SearchActivity::Thinking);
        if (result.aborted) return;  // the game was left, or the program ends
        score = result.score;
        best = result.bestMove;
        reply = result.expectedReply();
    }
    if (score < kResignScore) {
        protocolWords().resigns();
        endGame(gamePosition().side == White ? "0-1 {White resigns}\n" : "1-0 {Black resigns}\n");
        return;
    }
    // A search that met a dead draw at the root found no move; a legal one is still played.
    if (!best) best = firstLegalMove(gamePosition());
    if (best) {
        playEngineMove(best);
        // The reply the search expected is the hint, and what the engine ponders on.
        setPonderMove(reply && isLegalHere(gamePosition(), reply) ? reply : 0);
        protocolWords().engineMove(best, score == kMatesWithThisMove);
        checkGameEnd();
        return;
    }
    std::fputs("# No hay movimientos legales.\n", stdout);
    engineStopsPlaying();
}

void ponder(bool inputWaits) {
    // The reply the engine's last search expected, while it is still the position's.
    if (game.ponderMove && !isLegalHere(gamePosition(), game.ponderMove)) setPonderMove(0);
    // A word that came during the last search is answered first.
    if (!game.ponderOn || !game.ponderAllowed || inputWaits) return;
    // The search thinks on the position after the expected reply, when there is one.
    setPondering(true);
    runSearch(searchLimitsFor(SearchKind::Ponder), SearchActivity::Pondering);
    setPondering(false);
}

void runAnalysis() { runSearch(searchLimitsFor(SearchKind::Analysis), SearchActivity::Analysing); }

void testSearch() { runSearch(searchLimitsFor(SearchKind::Move), SearchActivity::Thinking); }
