// Engine settings and game-control state, one record for the life of the program.
#ifndef TORVO_FRONTEND_SETTINGS_H
#define TORVO_FRONTEND_SETTINGS_H

#include <cstdint>

#include "core/types.h"

struct Settings {
    int timeBudget;   // cs for the next search
    int maxDepth;     // 1..64
    int timeControl;  // 0 fixed, 1 moves per period, 2 whole game / increment
    int levelMoves;
    int levelSeconds;
    int levelIncrementCs;  // increment in centiseconds (fractional seconds stay exact)
    int xboardMode;
    int outputMode;  // 0 console, 1 protocol
    std::uint8_t verbose;
    std::uint8_t bookAvailable;
    int bookMisses;
    std::uint8_t ponderOn;
    Move ponderMove;
    std::uint8_t pondering;
    std::uint8_t ponderAllowed;
    std::uint8_t analyzing;
    std::uint8_t gameOver;
    int userPlays[2];
};

extern Settings settings;

#endif
