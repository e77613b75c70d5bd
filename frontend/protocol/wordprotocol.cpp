/*
 * Runs one round of the main loop for a word-based protocol: the engine's turns or the analysis
 * first, then one word read and executed. The queue of waiting lines steers the round: a waiting
 * word ends the engine's turns and leaves the analysis to be run again.
 */
#include "frontend/protocol/wordprotocol.h"

#include <cstdio>

#include "frontend/game/game.h"
#include "frontend/game/gameend.h"
#include "frontend/game/searches.h"
#include "frontend/protocol/input.h"

void WordProtocol::enter() {
    waiting_.clear();
    readWaitingLinesFirst(&waiting_);
    analysisCurrent_ = false;
    analysesSeen_ = 0;
}

void WordProtocol::runAnalysisOnce() {
    runAnalysis();
    analysisCurrent_ = !waiting_.wordWaiting();
    analysesSeen_ = game.analyses;
    analysedKey_ = gamePosition().key;
    analysedMoves_ = gamePosition().movesMade;
}

bool WordProtocol::analysisStale() const {
    // The key alone is not enough, since a repetition brings back the same key with a different
    // movesMade.
    return !analysisCurrent_ || analysesSeen_ != game.analyses || analysedKey_ != gamePosition().key ||
           analysedMoves_ != gamePosition().movesMade;
}

bool WordProtocol::runTurn() {
    // The engine's turns, or the analysis; a word that came during a search
    // is answered first.
    for (;;) {
        if (waiting_.wordWaiting() || quitRequested()) break;
        if (game.analyzing) {
            // A finished game is not analysed; "undo" brings the analysis back.
            if (!analysisStale() || game.gameOver) break;
            runAnalysisOnce();
            continue;
        }
        if (game.userPlays[gamePosition().side]) break;
        takeEngineTurn();
    }
    if (quitRequested()) return false;
    beforeWord();
    // beforeWord() may search (xboard ponders there) and a quit can arrive meanwhile, so it is
    // checked again before the prompt.
    if (quitRequested()) return false;
    prompt();
    char word[kWordSize];
    if (!readWord(word)) return false;
    if (runCommand(table_, word)) checkGameEnd();
    return !quitRequested();
}

void WordProtocol::noTableMemory() const { std::fputs("# No hay memoria para la tabla de transposicion.\n", stdout); }

void WordProtocol::smallerTable(std::uint32_t buckets, std::uint64_t) const {
    // Each bucket counts as three entries: 1000 buckets print 3000.
    std::printf("# Memoria insuficiente: tabla de transposicion reducida a %u entradas.\n", unsigned(buckets) * 3);
}
