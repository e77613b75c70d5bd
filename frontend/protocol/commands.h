// The shape of a protocol's command table: one row per command word, giving the
// arguments it reads, the guard that refuses it (the protocol's reply to an
// unknown word then answers it), what it does, and what becomes of it when it
// arrives while the engine searches on its own move, ponders or analyses.
// The console's and xboard's tables are in console.cpp and xboard.cpp; the
// listener reads the same rows during a search.
#ifndef TORVO_FRONTEND_PROTOCOL_COMMANDS_H
#define TORVO_FRONTEND_PROTOCOL_COMMANDS_H

#include <cstdint>

#include "frontend/game/searches.h"
#include "frontend/protocol/input.h"

// What a command reads after its word.
enum class Args : std::uint8_t {
    None,
    Word,        // one word
    Integer,     // one word, read as a decimal integer (it may fail to be one)
    ThreeWords,  // three words; all three must be there
    RestOfLine,  // the rest of its line, at most 99 characters
};

// What a command does when it arrives during a search.
enum class During : std::uint8_t {
    Wait,     // waits, with the rest of its line, and runs in order once the search has ended
    Now,      // runs at once; the search goes on
    Ignore,   // nothing happens; the search goes on
    MoveNow,  // the engine plays the best move it has (once its first iteration is complete)
    Abort,    // the search ends without a move, then the command runs as it does between searches
    Quit,     // the program ends
};

// The arguments as read.
struct CommandArgs {
    char words[3][kWordSize];
    int number;
    bool hasNumber;  // Args::Integer: the word was a decimal integer
    char text[kRestOfLineSize];
};

struct Command {
    const char* name;
    Args args;
    bool (*guard)();                  // nullptr: always allowed; false: refused
    bool (*run)(const CommandArgs&);  // true when it made a move on the game position
    During thinking, pondering, analysing;
    const char* help;  // its line of the console's help, or nullptr
};

// What the kind of search at hand does with a command (or, for nullptr, a move
// or an unknown word, which wait while the engine thinks and end a ponder search
// or an analysis).
During duringSearch(const Command* command, SearchActivity activity);

// Reads the arguments of kind from the input; false when Args::ThreeWords
// could not read all three (an Integer that is no integer reads fine, with
// hasNumber false).
bool readArgs(Args kind, CommandArgs& out);

// A protocol's table, its reply to a word that is no command and no legal move,
// and its reply to a legal move that the full game record has no room for.
struct CommandTable {
    const Command* rows;
    int count;
    void (*unknownReply)(const char* word);
    void (*recordFullReply)(const char* word);
};

// The row named word, or nullptr.
const Command* findCommand(const CommandTable& table, const char* word);

// Runs one word between searches: its row when the guard allows it (reading
// its arguments), otherwise the word as a move, otherwise the unknown-word
// reply (or the full record's, for a legal move that finds no room). True when
// it made a move on the game position.
bool runCommand(const CommandTable& table, const char* word);

#endif
