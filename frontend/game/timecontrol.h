// Time control: the budget and depth limit of the engine's next search and the
// rules that set them: a fixed time per move ("st", "tiempo"), a fixed depth
// ("sd", "prof"), the xboard "level" with its budget from every "time", and
// the one-hour default of a new game.
#ifndef TORVO_FRONTEND_GAME_TIMECONTROL_H
#define TORVO_FRONTEND_GAME_TIMECONTROL_H

#include <cstdint>

#include "core/timeunits.h"
#include "frontend/engine/options.h"
#include "frontend/game/clockplan.h"
#include "search/limits.h"

enum class TimeControlKind : std::uint8_t {
    FixedBudget,     // the budget stays as "st", "sd", the console or "new" left it
    MovesPerPeriod,  // "level M B I" with M > 0: every move gets the same share of the period
    WholeGame,       // "level 0 B I": a share of the clock that "time" reports, with the increment
};

struct TimeControl {
    std::int64_t budgetMs;  // milliseconds the next search may use
    int maxDepth;           // deepest iteration of the next search, 1..kMaxPly
    TimeControlKind kind;
    int levelMoves;                 // the last "level": moves per period,
    std::int64_t levelBaseMs;       // base time,
    std::int64_t levelIncrementMs;  // increment (in whole centiseconds: fractional seconds stay exact)
    std::int64_t clockMs;           // the engine's clock as the last "time" gave it (a new level: its base time)
};

extern TimeControl timeControl;

// The most time one move is given: "st", the default of a new game, UCI's
// movetime and its share of a clock stay within it.
constexpr std::int64_t kMaxMoveTimeMs = kOneHourMs;

// The most a move may plan to use of a clock of clockMs with reserveMs kept
// back: three quarters of what the clock holds after the reserve, so that the
// last part of a clock is never planned for.
std::int64_t clockCap(std::int64_t clockMs, std::int64_t reserveMs);

// The budget of one move under xboard's level, in ms: timeMs / parts plus half
// of incrementMs, and never more than clockCap allows on a clock of clockMs
// with reserveMs kept back (the Move Overhead option; the default when not
// given). The rule is defined in centiseconds, as xboard counts its clock:
// the times are taken in whole centiseconds, every division rounds down to a
// whole centisecond, and so does the budget. Every argument is first held at
// its range (times 0..kMaxClockMs, parts from 1), in 64-bit arithmetic.
std::int64_t planBudget(std::int64_t timeMs, std::int64_t parts, std::int64_t incrementMs, std::int64_t clockMs,
                        std::int64_t reserveMs = kDefaultReserveMs);

// Start-up defaults: 5 seconds a move, no depth limit.
void resetTimeControl();
// "new": an hour for the next move and no depth limit; the level stays.
void newGameBudget();
// "st" and "tiempo": seconds per move (from 1; more than an hour is an hour), no depth limit.
void setSecondsPerMove(int seconds);
// "sd" and "prof": a fixed depth (from 1; deeper than kMaxPly is kMaxPly) and an hour per move.
void setFixedDepth(int depth);
// "level": moves per period (0 for the whole game), base time in minutes or
// minutes:seconds, increment in seconds (fractions allowed). Leaves everything
// unchanged and returns false when a value cannot be read.
bool applyLevel(const char* moves, const char* base, const char* increment);
// "time": the budget under the current control for a clock of clockMs (never
// more than clockCap allows); the fixed budget is left alone. The clock is
// kept for the strong search's plan.
void applyClock(std::int64_t clockMs);
// The strong search's limits under the current control (nothing under a fixed
// budget): the plan for the clock the last "time" gave, with the level's
// increment, and under a number of moves per period the moves left in it at
// the game's move number moveNumber.
void limitByLevel(SearchLimits& limits, int moveNumber, std::int64_t overheadMs);
// The budget in ms that "time" would give for a clock of clockMs.
std::int64_t budgetFromClock(std::int64_t clockMs);
// UCI's budget in ms for the classic search, for a clock of clockMs with an
// increment of incrementMs and movesToGo moves to the next time control (0:
// none), with overheadMs kept back from the clock: what the clock holds after
// the overhead divided by the moves + 1; else half the increment and a
// thirtieth of it; else a fortieth. Never more than clockCap allows with the
// overhead as the reserve; at least 0. Every value is held at its range
// first, so none can overflow it or lift the cap.
std::int64_t budgetForClock(std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                            std::int64_t overheadMs);

// The time limits of an engine move under a clock, for the search the limits
// name: the strong search gets the plan (its maximum as the budget, its
// optimum to aim at), the classic one its share of the clock (budgetForClock).
void limitByClock(SearchLimits& limits, std::int64_t clockMs, std::int64_t incrementMs, std::int64_t movesToGo,
                  std::int64_t overheadMs);

// The milliseconds a search of a budget of budgetMs may run: it ends
// kBudgetMarginMs before the budget is used up.
std::int64_t searchTimeMs(std::int64_t budgetMs);

#endif
