#include "frontend/protocol/commands.h"

#include <cstring>

#include "frontend/game/game.h"

During duringSearch(const Command* command, SearchActivity activity) {
    if (!command) return activity == SearchActivity::Thinking ? During::Wait : During::Abort;
    switch (activity) {
        case SearchActivity::Thinking: return command->thinking;
        case SearchActivity::Pondering: return command->pondering;
        case SearchActivity::Analysing: return command->analysing;
    }
    return During::Wait;
}

bool readArgs(Args kind, CommandArgs& out) {
    out.hasNumber = false;
    switch (kind) {
        case Args::None: return true;
        case Args::Word: readWord(out.words[0]); return true;
        case Args::Integer: out.hasNumber = readInteger(out.number); return true;
        case Args::ThreeWords: return readWord(out.words[0]) && readWord(out.words[1]) && readWord(out.words[2]);
        case Args::RestOfLine: readRestOfLine(out.text); return true;
    }
    return true;
}

const Command* findCommand(const CommandTable& table, const char* word) {
    for (int i = 0; i < table.count; ++i)
        if (std::strcmp(table.rows[i].name, word) == 0) return &table.rows[i];
    return nullptr;
}

bool runCommand(const CommandTable& table, const char* word) {
    const Command* command = findCommand(table, word);
    if (command && (!command->guard || command->guard())) {
        CommandArgs args;
        return readArgs(command->args, args) && command->run(args);
    }
    switch (playUserMove(word)) {
        case UserMove::Made: return true;
        case UserMove::RecordFull: table.recordFullReply(word); return false;
        case UserMove::Refused: break;
    }
    table.unknownReply(word);
    return false;
}
