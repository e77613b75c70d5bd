// The words the console and xboard share under names of their own: each is
// one handler that both tables name.
//   console   xboard
//   off       force    both colours' moves come from input
//   on        go       the engine plays the side to move, at once
//   prof      sd       a fixed depth for every search
//   tiempo    st       a fixed time for every move
//   adios     quit     the run ends (the console also knows "quit")
#ifndef TORVO_FRONTEND_PROTOCOL_SHAREDWORDS_H
#define TORVO_FRONTEND_PROTOCOL_SHAREDWORDS_H

#include "frontend/protocol/commands.h"

bool bothSidesToInput(const CommandArgs&);
bool engineTakesTheMove(const CommandArgs&);
bool fixedDepth(const CommandArgs& a);
bool secondsPerMove(const CommandArgs& a);
bool quitRun(const CommandArgs&);

#endif
