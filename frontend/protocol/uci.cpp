#include "frontend/protocol/uci.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/decimal.h"
#include "core/fen.h"
#include "core/movetext.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/engine/bookpath.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/options.h"
#include "frontend/engine/runbounds.h"
#include "frontend/engine/tablesize.h"
#include "frontend/game/clockplan.h"
#include "frontend/game/game.h"
#include "frontend/game/searches.h"
#include "frontend/game/timecontrol.h"
#include "frontend/game/usermove.h"
#include "frontend/output/booklist.h"
#include "frontend/output/movetext.h"
#include "frontend/output/ucithinking.h"
#include "frontend/output/version.h"
#include "frontend/protocol/commands.h"
#include "frontend/protocol/input.h"
#include "frontend/protocol/protocol.h"
#include "frontend/protocol/waitinglines.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

// One UCI command: its word, what it does with its line, and what becomes of
// it when it arrives while a "go" runs.
struct UciCommand {
    const char* name;
    void (*run)(const char* line);
    During duringGo;
};

// The input as it is taken in order: lines that arrived during a search and
// have not been handled yet, then standard input. A search's words are the
// lines that follow its "go". The UCI protocol's object owns it.
struct UciInput {
    // A GUI that sends more during one search than they hold is told that the rest was dropped.
    WaitingLines waiting{"info string input queue full: a line was dropped"};
    // How many of the first waiting lines the running search has looked at and
    // left to wait for its end (setoption, position, ...).
    std::size_t held = 0;
    bool endQueued = false;  // the end of input has been taken in (as "quit")
};
UciInput& input();

// The running "go".
struct RunningGo {
    bool active = false;
    bool unlimited = false;  // "go infinite" or "go ponder": only a word ends it
    bool pondering = false;  // "go ponder" that no "ponderhit" has turned into the engine's own search
    bool released = false;   // "stop", "ponderhit" or "quit" came: the best move may go out
    std::int64_t budgetAtPonderhit = kNoTimeLimit;
    std::int64_t optimumAtPonderhit = kNoTimeLimit;
};
RunningGo running;

std::vector<std::string> splitWords(const char* line) {
    std::vector<std::string> words;
    const char* p = line;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p > start) words.emplace_back(start, p);
    }
    return words;
}

// A decimal integer (one past the 64-bit range reads as its end); false when
// the word is not one.
bool parseInteger(const std::string& word, std::int64_t& value) { return readDecimal(word.c_str(), value); }

void sendLine(const char* text) {
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void sendIdAndOptions() {
    std::printf("id name %s %s\n", kEngineName, kEngineVersion);
    std::printf("id author %s\n", kEngineAuthor);
    const OptionTable& table = engineOptionTable();
    for (int i = 0; i < table.count; ++i) {
        const OptionRow& row = table.rows[i];
        const std::string shown = row.shownDefault();
        switch (row.kind) {
            case OptionKind::Spin:
                std::printf("option name %s type spin default %s min %d max %d\n", row.name, shown.c_str(), row.min,
                            optionMax(row));
                break;
            case OptionKind::Check:
                std::printf("option name %s type check default %s\n", row.name, shown == "1" ? "true" : "false");
                break;
            case OptionKind::String:
            case OptionKind::File:
                std::printf("option name %s type string default %s\n", row.name, shown.c_str());
                break;
            case OptionKind::Button: std::printf("option name %s type button\n", row.name); break;
            case OptionKind::Combo:
                std::printf("option name %s type combo default %s", row.name, shown.c_str());
                for (const char* const* c = row.choices; *c; ++c) std::printf(" var %s", *c);
                std::fputs("\n", stdout);
                break;
        }
    }
    sendLine("uciok");
}

// A move as GUIs write it: the promotion letter in either case (a7a8N).
std::string moveWord(std::string word) {
    if (word.size() == 5) word[4] = char(std::tolower(static_cast<unsigned char>(word[4])));
    return word;
}

// "setoption name NAME [value VALUE]": names are matched without regard to case.
void setOption(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    std::string name;
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") return;
    for (++i; i < words.size() && words[i] != "value"; ++i) name += (name.empty() ? "" : " ") + words[i];
    const bool hasValue = i < words.size();
    // The value is the rest of the line after "value ", blanks inside kept (a file name).
    std::string value;
    if (hasValue) {
        const char* v = std::strstr(line, " value ");
        if (v) value = v + 7;
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    }
    const OptionRow* row = findOption(name);
    if (!row) return;
    const std::string trouble = row->set(value);
    if (!trouble.empty()) std::printf("info string %s\n", trouble.c_str());
}

// "position startpos|fen FEN [moves M...]". A text that is no position leaves
// the position as it was; an illegal move, or one the full game record has no
// room for, leaves the position before it.
void setPosition(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.size() < 2) return;
    std::size_t i = 1;
    std::string fen;
    if (words[i] == "startpos") {
        fen = builtinPositions[0];  // the start position
        ++i;
    } else if (words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        return;
    }
    // With UCI_Chess960 every position is one of a Chess960 game, the start position too: its
    // castling moves are the king taking its own rook (e1h1), as they are sent.
    if (!installGame(fen.c_str(), engineOptions.chess960)) {
        std::printf("info string not a legal position: %s\n", fen.c_str());
        return;
    }
    if (i >= words.size() || words[i] != "moves") return;
    for (++i; i < words.size(); ++i) {
        switch (playUserMove(moveWord(words[i]).c_str())) {
            case UserMove::Made: continue;
            case UserMove::RecordFull:
                std::printf(
                    "info string illegal move %s: the game record is full (%d half-moves); "
                    "the position is the one before it\n",
                    words[i].c_str(), kMaxGamePlies);
                return;
            case UserMove::Refused:
                std::printf("info string illegal move %s: the position is the one before it\n", words[i].c_str());
                return;
        }
    }
}

// The reply the search expects after best, when it is legal.
Move expectedReply(const SearchResult& result, Move best) {
    const Move reply = result.expectedReply();
    if (!reply || result.bestMove != best) return 0;
    Position record;
    Board after;
    startBoard(after, gamePosition(), &record, 1);
    return makeMove(after, best) && isLegalHere(after.pos, reply) ? reply : 0;
}

void sendBestMove(Move best, Move ponder) {
    char text[8];
    if (best == 0) {
        sendLine("bestmove (none)");
        return;
    }
    std::printf("bestmove %s", moveText(best, text));
    if (ponder) std::printf(" ponder %s", moveText(ponder, text));
    sendLine("");
}

// Takes one line of input into the waiting lines; the end of input counts as
// "quit". False when the input had ended already.
bool takeInputLine(bool block) {
    static char line[kLineSize];
    if (input().endQueued || (!block && !lineWaiting())) return false;
    if (!readLine(line)) {
        // The end of a batch of lines given in memory (the web page without
        // shared memory) is only a pause: more lines come with the next batch.
        if (!inputEnded()) return false;
        input().endQueued = true;
        input().waiting.addPastBound("quit");
        return true;
    }
    input().waiting.add(line);
    return true;
}

// The waiting line at index, taken out of the waiting lines.
std::string takeWaitingLine(std::size_t index = 0) {
    std::string line = input().waiting.take(index);
    if (index < input().held) --input().held;
    return line;
}

const UciCommand* commandOf(const std::string& line);
void stopCommand(const char*);
void go(const char* line);

// The words that follow the running "go", up to the next "go" that waits,
// belong to its search: "stop", "ponderhit", "isready" and "quit" among them
// act on it at once, also behind lines that wait (a GUI's "setoption" and
// "isready" pair, a "quit" behind a "setoption"); unknown lines are ignored;
// the other lines (setoption, position, ...) wait in order until the search
// has ended. A "go" that waits starts the words of a later search: what
// follows it waits with it. A search without a limit of its own ("go
// infinite", "go ponder") also ends, as after "stop", when another "go" waits
// (or a "quit" behind it): nothing else would end it before them.
void answerDuringGo() {
    bool laterSearch = false;
    while (input().held < input().waiting.count()) {
        const UciCommand* command = commandOf(input().waiting.line(input().held));
        const During during = command ? command->duringGo : During::Ignore;
        if (command && command->run == go) {
            laterSearch = true;
            break;
        }
        if (during == During::Wait) {
            ++input().held;
            continue;
        }
        const std::string line = takeWaitingLine(input().held);
        if (command && during != During::Ignore) command->run(line.c_str());
    }
    if (laterSearch && running.unlimited) stopCommand(nullptr);
}

// After a "go infinite" or "go ponder" search that ended by itself, the best
// move waits for "stop" or "ponderhit"; "isready" is answered meanwhile.
void waitForStop() {
    answerDuringGo();
    while (!running.released && takeInputLine(true)) answerDuringGo();
}

void go(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    std::int64_t value = 0, clock[2] = {-1, -1}, increment[2] = {0, 0}, movesToGo = 0, moveTime = -1;
    std::int64_t depth = 0, nodes = 0, mate = 0;
    bool infinite = false, ponder = false;
    std::vector<Move> searchMoves;
    std::string unreadable;                             // the first number that did not read, for the GUI
    constexpr std::int64_t kLongest = 1000000000000LL;  // milliseconds: more than thirty years
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool hasNext = i + 1 < words.size();
        // The number after w, held inside [low, high]. A negative one makes no
        // sense but on a clock (a GUI may send one that ran out), where it is 0.
        auto number = [&](std::int64_t low, std::int64_t high, std::int64_t& out, bool clockTime = false) {
            if (!hasNext || !parseInteger(words[i + 1], value) || (value < 0 && !clockTime)) {
                if (unreadable.empty())
                    unreadable = hasNext ? "cannot read " + w + " \"" + words[i + 1] + "\"" : "no number after " + w;
                return;
            }
            out = value < low ? low : value > high ? high : value;
            ++i;
        };
        if (w == "wtime")
            number(0, kLongest, clock[White], true);
        else if (w == "btime")
            number(0, kLongest, clock[Black], true);
        else if (w == "winc")
            number(0, kLongest, increment[White]);
        else if (w == "binc")
            number(0, kLongest, increment[Black]);
        else if (w == "movestogo")
            number(0, 100000, movesToGo);
        else if (w == "movetime")
            number(0, kLongest, moveTime);
        else if (w == "depth")
            number(1, kMaxPly, depth);
        else if (w == "nodes")
            number(1, kLongest, nodes);
        else if (w == "mate")
            number(1, kMaxPly, mate);
        else if (w == "infinite")
            infinite = true;
        else if (w == "ponder")
            ponder = true;
        else if (w == "searchmoves") {
            // Moves up to the next word that is no move; one that is not legal here is left out.
            MoveText text;
            for (; i + 1 < words.size() && parseMoveText(words[i + 1].c_str(), text); ++i)
                if (const Move m = parseUserMove(gamePosition(), moveWord(words[i + 1]).c_str()))
                    searchMoves.push_back(m);
        }
    }

    // A "go" that cannot be read searches nothing: the GUI, which waits for a
    // best move after every "go", is told why and gets none.
    if (!unreadable.empty()) {
        std::printf("info string go: %s\n", unreadable.c_str());
        sendBestMove(0, 0);
        return;
    }

    // The book first, for a move of the engine's own.
    if (engineOptions.ownBook && !ponder && !infinite && searchMoves.empty()) {
        if (const Move m = bookMove(BookListing::Uci)) {
            sendBestMove(m, 0);
            return;
        }
    }

    SearchLimits limits;
    limits.timeBudgetMs = kNoTimeLimit;
    limits.maxDepth = kMaxPly;
    limits.kind = infinite ? SearchKind::Analysis : ponder ? SearchKind::Ponder : SearchKind::Move;
    limits.nodeLimit = std::uint64_t(nodes);
    for (const Move m : searchMoves) allowRootMove(limits, m);
    if (depth) limits.maxDepth = int(depth);
    if (mate) limits.maxDepth = int(2 * mate - 1 < kMaxPly ? 2 * mate - 1 : kMaxPly);
    applyEngineOptions(limits, mate ? SearchAim::Mate : SearchAim::Move);
    // The time of the move: a movetime, or what the search plans from its side's clock.
    SearchLimits timed = limits;
    const int side = gamePosition().side;
    if (moveTime >= 0)
        timed.timeBudgetMs = moveTime > kMaxMoveTimeMs ? kMaxMoveTimeMs : moveTime;
    else if (clock[side] >= 0)
        limitByClock(timed, clock[side], increment[side], movesToGo, engineOptions.moveOverheadMs);
    if (!infinite && !ponder) {
        limits.timeBudgetMs = timed.timeBudgetMs;
        limits.optimumMs = timed.optimumMs;
    }
    applyRunBounds(limits);

    running = RunningGo{};
    running.active = true;
    running.pondering = ponder;
    running.unlimited = infinite || ponder;
    running.budgetAtPonderhit = infinite ? kNoTimeLimit : timed.timeBudgetMs;
    running.optimumAtPonderhit = infinite ? kNoTimeLimit : timed.optimumMs;
    const SearchResult& result = runSearch(limits, SearchActivity::Thinking);
    // The search's totals ("info nodes ...") came with its end, from the reporter.
    running.active = false;
    if ((infinite || ponder) && !running.released) waitForStop();

    Move best = result.bestMove;
    // A search that met a dead draw at the root still plays a legal move.
    if (best == 0)
        best =
            firstLegalMove(gamePosition(), searchMoves.empty() ? nullptr : searchMoves.data(), int(searchMoves.size()));
    sendBestMove(best, best ? expectedReply(result, best) : 0);
}

// Between searches "stop" and "ponderhit" have nothing to act on.
void stopCommand(const char*) {
    running.released = true;
    if (running.active) engineSearch().requestStop();
}

void ponderhitCommand(const char*) {
    if (running.active && running.pondering) {
        running.pondering = false;
        engineSearch().startClock(running.budgetAtPonderhit, running.optimumAtPonderhit);
    }
    running.released = true;
}

void quitCommand(const char*) {
    requestQuit();
    stopCommand(nullptr);
}

void uciCommand(const char*) { sendIdAndOptions(); }
void isreadyCommand(const char*) { sendLine("readyok"); }
void ucinewgameCommand(const char*) { newGame(); }
void bookCommand(const char*) { sendUciBookMoves(gamePosition()); }

constexpr During W = During::Wait, N = During::Now, M = During::MoveNow, Q = During::Quit;

// Every UCI command, and what it does when it arrives while a "go" runs: acts
// at once (N), ends the search with its move (M), ends the program (Q) or
// waits, with every line after it, until the search has ended (W). Lines
// that are no command ("debug", "register", unknown words) are ignored, also
// during a search.
//   name          run                during go
const UciCommand kCommands[] = {
    {"uci", uciCommand, W},       {"isready", isreadyCommand, N},
    {"setoption", setOption, W},  {"ucinewgame", ucinewgameCommand, W},
    {"position", setPosition, W}, {"go", go, W},
    {"stop", stopCommand, M},     {"ponderhit", ponderhitCommand, N},
    {"quit", quitCommand, Q},     {"book", bookCommand, W},
};

const UciCommand* commandOf(const std::string& line) {
    std::size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    std::size_t end = start;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    const std::string word = line.substr(start, end - start);
    for (const UciCommand& c : kCommands)
        if (word == c.name) return &c;
    return nullptr;
}

void handleCommand(const char* line) {
    if (const UciCommand* command = commandOf(line)) command->run(line);
}

// Input while a UCI search runs: "stop", "ponderhit", "isready" and "quit"
// act at once; any other line waits until the search has ended.
void listenUci() {
    if (!running.active) return;
    while (takeInputLine(false)) {
    }
    answerDuringGo();
}

// A UCI GUI: one command line at a time, its lines heard during a "go" as the
// table of commands says, the thinking as "info" lines, the troubles as
// "info string" lines.
class UciProtocol : public Protocol {
  public:
    UciProtocol() : thinking_(engineOptions.showWdl) {}

    void enter() override {
        takeUciDefaults();
        input_.waiting.clear();
        input_.held = 0;
        input_.endQueued = false;
        readWaitingLinesFirst(nullptr);  // the lines wait here, whole
        bothSidesFromInput();
    }
    bool runTurn() override { return runUciCommand(); }
    void listen() override { listenUci(); }
    SearchReporter& reporter() override { return thinking_; }

    void noTableMemory() const override { std::fputs("info string no memory for the hash table\n", stdout); }
    void smallerTable(std::uint32_t, std::uint64_t bytes) const override {
        std::printf("info string not enough memory: hash table of %u MiB\n", unsigned(bytes >> 20));
    }
    void recordFullNoMove() const override {
        std::printf("tellusererror The game record is full (%d half-moves): the engine does not move\n", kMaxGamePlies);
    }
    void resigns() const override {}
    void engineMove(Move m, bool) const override {
        std::fputs("move ", stdout);
        printMove(m);
        std::fputs("\n", stdout);
    }
    void settingUp(const char*) const override {}
    BookListing bookListing() const override { return BookListing::Protocol; }

    UciInput& input() { return input_; }

  private:
    UciInput input_;
    UciThinking thinking_;
};

UciProtocol& theProtocol() {
    static UciProtocol protocol;
    return protocol;
}

UciInput& input() { return theProtocol().input(); }

}  // namespace

Protocol& uciProtocol() { return theProtocol(); }

void enterUciMode(bool answerUci) {
    useProtocol(uciProtocol());
    if (answerUci) {
        std::fputs("\n", stdout);
        sendIdAndOptions();
    }
}

bool runUciCommand() {
    if (input().waiting.empty() && !takeInputLine(true)) return false;
    const std::string line = takeWaitingLine();
    handleCommand(line.c_str());
    return !quitRequested();
}
