// The engine's options, each defined once in one table: its name, its kind,
// its default and range, and what a change does. UCI lists them in its reply
// to "uci" and takes them with "setoption"; xboard announces them with
// "feature option=..." and takes them with "option NAME=VALUE" (the table's
// size and the threads through its own words "memory" and "cores"); the
// console's "nivel" sets the strength. Every search reads them through
// applyEngineOptions.
#ifndef TORVO_FRONTEND_ENGINE_OPTIONS_H
#define TORVO_FRONTEND_ENGINE_OPTIONS_H

#include <cstdint>
#include <string>

#include "search/limits.h"

// The time kept in reserve on every clock, for the GUI's and the pipe's
// delays: the default of the Move Overhead option, in both protocols (and of
// the time control's reserve, frontend/game/timecontrol.h).
constexpr int kDefaultReserveMs = 20;

struct EngineOptions {
    int hashMiB;
    int threads;
    int multiPv;
    bool limitStrength;
    int elo;
    bool ponder;  // UCI: the GUI lets the engine ponder ("go ponder" comes from the GUI itself)
    bool ownBook;
    std::string bookFile;
    int moveOverheadMs;  // kept in reserve on every clock
    SearchMethod search = SearchMethod::Classic;
    bool showWdl = false;  // UCI: win/draw/loss chances after every score
    // The strong search evaluates with the network in use (frontend/engine/evalfile.h) instead
    // of its linear evaluation: experimental, off until a trained network is accepted.
    bool useNetwork = false;
    // UCI: positions are Chess960 ones (either castling notation in FENs, castling as the king
    // taking its own rook, e1h1).
    bool chess960 = false;
};

extern const EngineOptions& engineOptions;

enum class OptionKind : std::uint8_t { Spin, Check, String, File, Button, Combo };

// How an option is shown to xboard: announced with "feature option=", through
// a word of the protocol's own ("memory", "cores", "hard"/"easy"), or not at
// all (a UCI option of no use there: xboard's thinking lines have no place for
// UCI_ShowWDL, and xboard names a Chess960 game with its "variant" word).
enum class XboardShows : std::uint8_t { Feature, OwnWord, Never };

struct OptionRow {
    const char* name;  // as both protocols show it; matched without regard to case
    OptionKind kind;
    XboardShows xboard;
    int min, max;  // Spin
    // The value shown as the default (for a spin or check its number, 0 or 1
    // for a check; for text the text), read when the options are listed.
    std::string (*shownDefault)();
    // Takes a value given as text (a Button's is ignored; a number out of
    // range is held at its end; text that is no value is ignored); returns the
    // trouble to report in English, or nothing.
    std::string (*set)(const std::string& value);
    // A Combo's values, ended by nullptr.
    const char* const* choices = nullptr;
};

// Every row, in the order the protocols list them.
struct OptionTable {
    const OptionRow* rows;
    int count;
};
const OptionTable& engineOptionTable();
// The largest value of a spin (the threads: as many as the machine has).
int optionMax(const OptionRow& row);
// The row named name (any case), or nullptr.
const OptionRow* findOption(const std::string& name);

// Start-up: the defaults (one thread, one line, full strength, the book when
// one was found, 100 ms in reserve; the table's size is set by the caller).
void resetEngineOptions();
// Each holds its value in range.
void setThreads(int threads);
void setMultiPv(int lines);
void setLimitStrength(bool on);
void setElo(int elo);
// The search that looks for the moves (the console and xboard start with the
// classic one, UCI with the strong one).
void setSearchMethod(SearchMethod method);
// The defaults that differ under UCI, taken when a GUI enters it: UCI plays with the strong
// search unless the GUI chooses the classic one (the console and xboard keep the classic).
void takeUciDefaults();
// The name of a search as the options show it ("classic", "strong").
const char* searchMethodName(SearchMethod method);
// The method of a name (any case); false when the name is none.
bool searchMethodNamed(const std::string& name, SearchMethod& method);
// The threads this machine offers a search.
int maxThreads();

// What a search is asked for, where that decides the search that runs.
enum class SearchAim : std::uint8_t { Move, Mate };

// The options into a search's limits, the search among them: the one the
// options choose, but the classic search for a limited strength (its levels
// were measured with it) and for a mate search (its depth of 2N - 1 plies is
// that search's measure of a mate in N). No other place chooses the search.
void applyEngineOptions(SearchLimits& limits, SearchAim aim = SearchAim::Move);

#endif
