#include "frontend/protocol/sharedwords.h"

#include "frontend/game/game.h"
#include "frontend/game/timecontrol.h"
#include "frontend/protocol/protocol.h"

bool bothSidesToInput(const CommandArgs&) {
    forbidPondering();
    bothSidesFromInput();
    return false;
}

bool engineTakesTheMove(const CommandArgs&) {
    engineTakesSideToMove();
    return false;
}

bool fixedDepth(const CommandArgs& a) {
    if (a.hasNumber) setFixedDepth(a.number);
    return false;
}

bool secondsPerMove(const CommandArgs& a) {
    if (a.hasNumber) setSecondsPerMove(a.number);
    return false;
}

bool quitRun(const CommandArgs&) {
    requestQuit();
    return false;
}
