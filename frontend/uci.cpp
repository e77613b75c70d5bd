#include "frontend/uci.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "book/book.h"
#include "core/movetext.h"
#include "core/platform.h"
#include "core/position.h"
#include "frontend/booklist.h"
#include "frontend/bookpath.h"
#include "frontend/engineturn.h"
#include "frontend/enginesearch.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/listen.h"
#include "frontend/mode.h"
#include "frontend/options.h"
#include "frontend/runbounds.h"
#include "frontend/table.h"
#include "frontend/timecontrol.h"
#include "frontend/usermove.h"
#include "frontend/version.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/tt.h"

namespace {

constexpr int kDefaultHashMiB = 96;
constexpr int kMaxHashMiB = kMaxTableMiB;
constexpr int kDefaultOverheadMs = kDefaultReserveMs;
constexpr int kMaxOverheadMs = 5000;
constexpr std::size_t kMaxWaitingLines = 64;
constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Options {
    int hashMiB = kDefaultHashMiB;
    bool ponder = false;  // the GUI lets the engine ponder: "go ponder" comes from the GUI itself
    bool ownBook = false;
    std::string bookFile = "TorvoBook.bin";
    int moveOverheadMs = kDefaultOverheadMs;
};
Options options;

// Lines that arrived while a search ran and wait for its end, in order.
std::deque<std::string> waitingLines;

// The running "go".
struct RunningGo {
    bool active = false;
    bool pondering = false;  // "go ponder" that no "ponderhit" has turned into the engine's own search
    bool released = false;   // "stop", "ponderhit" or "quit" came: the best move may go out
    std::int64_t budgetAtPonderhit = kNoTimeLimit;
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

bool sameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A decimal integer held inside [low, high]; false when the word is not one.
bool parseNumber(const std::string& word, std::int64_t low, std::int64_t high, std::int64_t& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end != 0) return false;
    value = v < low ? low : v > high ? high : v;
    return true;
}

void sendLine(const char* text) {
    std::fputs(text, stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

void sendIdAndOptions() {
    std::printf("id name %s %s\n", kEngineName, kEngineVersion);
    std::printf("id author %s\n", kEngineAuthor);
    std::printf("option name Hash type spin default %d min 1 max %d\n", kDefaultHashMiB, kMaxHashMiB);
    std::printf("option name Ponder type check default false\n");
    std::printf("option name OwnBook type check default %s\n", options.ownBook ? "true" : "false");
    std::printf("option name BookFile type string default %s\n", options.bookFile.c_str());
    std::printf("option name Clear Hash type button\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", kDefaultOverheadMs,
                kMaxOverheadMs);
    std::printf("option name Threads type spin default 1 min 1 max %d\n", maxThreads());
    std::printf("option name MultiPV type spin default 1 min 1 max %d\n", kMaxMultiPv);
    std::printf("option name UCI_LimitStrength type check default false\n");
    std::printf("option name UCI_Elo type spin default %d min %d max %d\n", kMaxElo, kMinElo, kMaxElo);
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
    std::int64_t number = 0;
    if (sameName(name, "Hash")) {
        if (parseNumber(value, 1, kMaxHashMiB, number)) {
            options.hashMiB = int(number);
            sizeTableMiB(options.hashMiB);
        }
    } else if (sameName(name, "Clear Hash")) {
        renewTable();
    } else if (sameName(name, "Ponder")) {
        if (value == "true" || value == "false") options.ponder = value == "true";
    } else if (sameName(name, "OwnBook")) {
        if (value == "true" || value == "false") options.ownBook = value == "true";
    } else if (sameName(name, "BookFile")) {
        if (value.empty()) return;
        options.bookFile = value;
        if (!openBookByName(value.c_str())) std::printf("info string book file %s not found\n", value.c_str());
    } else if (sameName(name, "Move Overhead")) {
        if (parseNumber(value, 0, kMaxOverheadMs, number)) options.moveOverheadMs = int(number);
    } else if (sameName(name, "Threads")) {
        if (parseNumber(value, 1, kMaxThreads, number)) setThreads(int(number));
    } else if (sameName(name, "MultiPV")) {
        if (parseNumber(value, 1, kMaxMultiPv, number)) setMultiPv(int(number));
    } else if (sameName(name, "UCI_LimitStrength")) {
        if (value == "true" || value == "false") setLimitStrength(value == "true");
    } else if (sameName(name, "UCI_Elo")) {
        if (parseNumber(value, kMinElo, kMaxElo, number)) setElo(int(number));
    }
}

// "position startpos|fen FEN [moves M...]". A text that is no position leaves
// the position as it was; an illegal move leaves the position before it.
void setPosition(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.size() < 2) return;
    std::size_t i = 1;
    std::string fen;
    if (words[i] == "startpos") {
        fen = kStartFen;
        ++i;
    } else if (words[i] == "fen") {
        for (++i; i < words.size() && words[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + words[i];
    } else {
        return;
    }
    if (!installGame(fen.c_str())) {
        std::printf("info string not a legal position: %s\n", fen.c_str());
        return;
    }
    if (i >= words.size() || words[i] != "moves") return;
    for (++i; i < words.size(); ++i) {
        if (!playUserMove(moveWord(words[i]).c_str())) {
            std::printf("info string illegal move %s: the position is the one before it\n",
                        words[i].c_str());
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
        sendLine("bestmove 0000");
        return;
    }
    std::printf("bestmove %s", moveText(best, text));
    if (ponder) std::printf(" ponder %s", moveText(ponder, text));
    sendLine("");
}

// One line that came while a "go" runs, or after its search has ended while
// its best move waits: "stop", "ponderhit" and "quit" release the best move
// (and end a running search, except "ponderhit", which gives a ponder search
// its clock), "isready" is answered at once, and any other line waits for the
// "go" to end. false at the end of input, which counts as "quit".
bool answerDuringGo(const char* line) {
    if (!line) {
        requestQuit();
        running.released = true;
        if (running.active) engineSearch().requestStop();
        return false;
    }
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    if (words[0] == "stop" || words[0] == "quit") {
        if (words[0] == "quit") requestQuit();
        running.released = true;
        if (running.active) engineSearch().requestStop();
    } else if (words[0] == "ponderhit") {
        if (running.active && running.pondering) {
            running.pondering = false;
            engineSearch().startClock(running.budgetAtPonderhit);
        }
        running.released = true;
    } else if (words[0] == "isready") {
        sendLine("readyok");
    } else if (waitingLines.size() < kMaxWaitingLines) {
        waitingLines.emplace_back(line);
    }
    return true;
}

// After a "go infinite" or "go ponder" search that ended by itself, the best
// move waits for "stop" or "ponderhit"; "isready" is answered meanwhile.
void waitForStop() {
    static char line[kLineSize];
    while (!running.released)
        if (!answerDuringGo(readLine(line) ? line : nullptr)) return;
}

void go(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    std::int64_t value = 0, clock[2] = {-1, -1}, increment[2] = {0, 0}, movesToGo = 0, moveTime = -1;
    std::int64_t depth = 0, nodes = 0, mate = 0;
    bool infinite = false, ponder = false;
    std::vector<Move> searchMoves;
    constexpr std::int64_t kLongest = 1000000000000LL;  // milliseconds: more than thirty years
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool hasNext = i + 1 < words.size();
        auto number = [&](std::int64_t low, std::int64_t high, std::int64_t& out) {
            if (hasNext && parseNumber(words[i + 1], low, high, value)) {
                out = value;
                ++i;
            }
        };
        if (w == "wtime") number(0, kLongest, clock[White]);
        else if (w == "btime") number(0, kLongest, clock[Black]);
        else if (w == "winc") number(0, kLongest, increment[White]);
        else if (w == "binc") number(0, kLongest, increment[Black]);
        else if (w == "movestogo") number(0, 100000, movesToGo);
        else if (w == "movetime") number(0, kLongest, moveTime);
        else if (w == "depth") number(1, kMaxPly, depth);
        else if (w == "nodes") number(1, kLongest, nodes);
        else if (w == "mate") number(1, kMaxPly, mate);
        else if (w == "infinite") infinite = true;
        else if (w == "ponder") ponder = true;
        else if (w == "searchmoves") {
            // Moves up to the next word that is no move; one that is not legal here is left out.
            MoveText text;
            for (; i + 1 < words.size() && parseMoveText(words[i + 1].c_str(), text); ++i)
                if (const Move m = parseUserMove(moveWord(words[i + 1]).c_str())) searchMoves.push_back(m);
        }
    }

    // The book first, for a move of the engine's own.
    if (options.ownBook && !ponder && !infinite && searchMoves.empty()) {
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
    if (!searchMoves.empty()) {
        limits.rootMoves = searchMoves.data();
        limits.rootMoveCount = int(searchMoves.size());
    }
    if (depth) limits.maxDepth = int(depth);
    if (mate) limits.maxDepth = int(2 * mate - 1 < kMaxPly ? 2 * mate - 1 : kMaxPly);
    std::int64_t budget = kNoTimeLimit;
    if (moveTime >= 0) {
        budget = moveTime > kOneHourCs * 10 ? kOneHourCs * 10 : moveTime;
    } else if (clock[gamePosition().side] >= 0) {
        const int side = gamePosition().side;
        budget = budgetForClock(clock[side], increment[side], movesToGo, options.moveOverheadMs);
    }
    if (!infinite && !ponder) limits.timeBudgetMs = budget;
    applyEngineOptions(limits);
    applyRunBounds(limits);

    running = RunningGo{};
    running.active = true;
    running.pondering = ponder;
    running.budgetAtPonderhit = infinite ? kNoTimeLimit : budget;
    const SearchResult& result = runSearch(limits, SearchActivity::Thinking);
    // The search's totals ("info nodes ...") came with its end, from the reporter.
    running.active = false;
    if ((infinite || ponder) && !running.released && !quitRequested()) waitForStop();

    Move best = result.bestMove;
    // A search that met a dead draw at the root still plays a legal move.
    if (best == 0)
        best = firstLegalMove(gamePosition(), searchMoves.empty() ? nullptr : searchMoves.data(),
                              int(searchMoves.size()));
    sendBestMove(best, best ? expectedReply(result, best) : 0);
}

void handleCommand(const char* line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return;
    const std::string& command = words[0];
    if (command == "uci") {
        sendIdAndOptions();
    } else if (command == "isready") {
        sendLine("readyok");
    } else if (command == "setoption") {
        setOption(line);
    } else if (command == "ucinewgame") {
        newGame();
    } else if (command == "position") {
        setPosition(line);
    } else if (command == "go") {
        go(line);
    } else if (command == "quit") {
        requestQuit();
    } else if (command == "book") {
        sendUciBookMoves(gamePosition());
    }
    // Anything else ("stop" or "ponderhit" without a search, "debug",
    // "register", unknown words) is ignored.
}

}  // namespace

void enterUciMode(bool answerUci) {
    inputMode = InputMode::Uci;
    options = Options{};
    options.ownBook = bookAvailable();
    waitingLines.clear();
    bothToInput();
    if (answerUci) {
        std::fputs("\n", stdout);
        sendIdAndOptions();
    }
}

bool runUciCommand() {
    if (!waitingLines.empty()) {
        const std::string line = waitingLines.front();
        waitingLines.pop_front();
        handleCommand(line.c_str());
        return !quitRequested();
    }
    static char line[kLineSize];
    if (!readLine(line)) return false;
    handleCommand(line);
    return !quitRequested();
}

void listenUci() {
    if (!running.active) return;
    static char line[kLineSize];
    while (inputWaiting())
        if (!answerDuringGo(readLine(line) ? line : nullptr)) return;
}
