#include "frontend/engine/options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "book/book.h"
#include "core/decimal.h"
#include "core/platform.h"
#include "frontend/engine/bookpath.h"
#include "frontend/engine/enginesearch.h"
#include "frontend/engine/evalfile.h"
#include "frontend/engine/tablesize.h"

namespace {
constexpr int kDefaultHashMiB = 96;
constexpr int kMaxOverheadMs = 5000;

// The book is used whenever there is one, until OwnBook turns it off.
EngineOptions defaults() {
    return EngineOptions{kDefaultHashMiB, 1, 1, false, kMaxElo, false, true, kBookFileName, kDefaultReserveMs};
}

EngineOptions options = defaults();

// A decimal integer held inside [low, high]; false when the text is not one.
bool parseNumber(const std::string& text, int low, int high, int& value) {
    std::int64_t v;
    if (!readDecimalHeld(text.c_str(), low, high, v)) return false;
    value = int(v);
    return true;
}

// "true"/"false" (UCI) or "1"/"0" (xboard).
bool parseCheck(const std::string& text, bool& value) {
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
    else
        return false;
    return true;
}

std::string number(int n) { return std::to_string(n); }

std::string setHash(const std::string& v) {
    int mib;
    if (!parseNumber(v, kMinTableMiB, kMaxTableMiB, mib)) return {};
    options.hashMiB = mib;
    sizeTableMiB(mib);
    return {};
}

std::string clearHash(const std::string&) {
    renewTable();
    return {};
}

std::string setPonder(const std::string& v) {
    parseCheck(v, options.ponder);
    return {};
}

std::string setOwnBook(const std::string& v) {
    parseCheck(v, options.ownBook);
    return {};
}

std::string setBookFile(const std::string& v) {
    if (v.empty()) return {};
    options.bookFile = v;
    if (openBookByName(v.c_str())) return {};
    // Not "not found": xboard takes those words, early in an engine's output,
    // for a program that failed to start.
    return "the book file " + v + " cannot be opened";
}

std::string setMoveOverhead(const std::string& v) {
    parseNumber(v, 0, kMaxOverheadMs, options.moveOverheadMs);
    return {};
}

std::string setShowWdl(const std::string& v) {
    parseCheck(v, options.showWdl);
    return {};
}

std::string setUseNetwork(const std::string& v) {
    parseCheck(v, options.useNetwork);
    return {};
}

std::string setChess960(const std::string& v) {
    parseCheck(v, options.chess960);
    return {};
}

std::string setEvalFile(const std::string& v) { return useNetworkNamed(v); }

std::string setThreadsText(const std::string& v) {
    int n;
    if (parseNumber(v, 1, kMaxThreads, n)) setThreads(n);
    return {};
}

std::string setMultiPvText(const std::string& v) {
    int n;
    if (parseNumber(v, 1, kMaxMultiPv, n)) setMultiPv(n);
    return {};
}

std::string setLimitStrengthText(const std::string& v) {
    bool on;
    if (parseCheck(v, on)) setLimitStrength(on);
    return {};
}

std::string setEloText(const std::string& v) {
    int n;
    if (parseNumber(v, kMinElo, kMaxElo, n)) setElo(n);
    return {};
}

std::string setSearchText(const std::string& v) {
    SearchMethod method;
    if (searchMethodNamed(v, method)) setSearchMethod(method);
    return {};
}

const char* const kSearchChoices[] = {"classic", "strong", nullptr};

constexpr XboardShows F = XboardShows::Feature, O = XboardShows::OwnWord, N = XboardShows::Never;

//  name                 kind                 xboard  min      max           default set
const OptionRow kRows[] = {
    {"Hash", OptionKind::Spin, O, kMinTableMiB, kMaxTableMiB, [] { return number(kDefaultHashMiB); }, setHash},
    {"Ponder", OptionKind::Check, O, 0, 1, [] { return number(0); }, setPonder},
    {"OwnBook", OptionKind::Check, F, 0, 1, [] { return number(options.ownBook && bookAvailable()); }, setOwnBook},
    {"BookFile", OptionKind::File, F, 0, 0, [] { return options.bookFile; }, setBookFile},
    {"Clear Hash", OptionKind::Button, F, 0, 0, [] { return std::string(); }, clearHash},
    {"Move Overhead", OptionKind::Spin, F, 0, kMaxOverheadMs, [] { return number(kDefaultReserveMs); },
     setMoveOverhead},
    {"Threads", OptionKind::Spin, O, 1, kMaxThreads, [] { return number(1); }, setThreadsText},
    {"MultiPV", OptionKind::Spin, F, 1, kMaxMultiPv, [] { return number(1); }, setMultiPvText},
    {"UCI_LimitStrength", OptionKind::Check, F, 0, 1, [] { return number(0); }, setLimitStrengthText},
    {"UCI_Elo", OptionKind::Spin, F, kMinElo, kMaxElo, [] { return number(kMaxElo); }, setEloText},
    {"UCI_ShowWDL", OptionKind::Check, N, 0, 1, [] { return number(0); }, setShowWdl},
    {"UCI_Chess960", OptionKind::Check, N, 0, 1, [] { return number(0); }, setChess960},
    {"Search", OptionKind::Combo, F, 0, 0, [] { return std::string(searchMethodName(options.search)); }, setSearchText,
     kSearchChoices},
    {"UseNetwork", OptionKind::Check, F, 0, 1, [] { return number(0); }, setUseNetwork},
    {"EvalFile", OptionKind::File, F, 0, 0, [] { return std::string(kEmbeddedNetworkName); }, setEvalFile},
};

bool sameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}
}  // namespace

const EngineOptions& engineOptions = options;

const OptionTable& engineOptionTable() {
    static const OptionTable table{kRows, int(sizeof kRows / sizeof kRows[0])};
    return table;
}

int optionMax(const OptionRow& row) { return row.set == setThreadsText ? maxThreads() : row.max; }

const OptionRow* findOption(const std::string& name) {
    for (const OptionRow& row : kRows)
        if (sameName(name, row.name)) return &row;
    return {};
}

void resetEngineOptions() { options = defaults(); }

int maxThreads() { return std::min(std::max(hardwareThreads(), 1), kMaxThreads); }

void setThreads(int threads) {
    options.threads = std::min(std::max(threads, 1), maxThreads());
    engineSearch().prepare(options.threads);
}

void setMultiPv(int lines) { options.multiPv = std::min(std::max(lines, 1), kMaxMultiPv); }

void setLimitStrength(bool on) { options.limitStrength = on; }

void setElo(int elo) { options.elo = std::min(std::max(elo, kMinElo), kMaxElo); }

void setSearchMethod(SearchMethod method) { options.search = method; }

void takeUciDefaults() { options.search = SearchMethod::Strong; }

const char* searchMethodName(SearchMethod method) { return kSearchChoices[method == SearchMethod::Strong ? 1 : 0]; }

bool searchMethodNamed(const std::string& name, SearchMethod& method) {
    if (sameName(name, kSearchChoices[0]))
        method = SearchMethod::Classic;
    else if (sameName(name, kSearchChoices[1]))
        method = SearchMethod::Strong;
    else
        return false;
    return true;
}

void applyEngineOptions(SearchLimits& limits, SearchAim aim) {
    limits.threads = options.threads;
    limits.multiPv = options.multiPv;
    limits.elo = options.limitStrength ? options.elo : 0;
    // The strength levels were measured with the classic search, and the strong one limited by the
    // same rows plays hundreds of points below them; the strong search may leave a mate in N to
    // later depths than 2N - 1.
    const bool limited = limits.elo > 0 && limits.elo < kMaxElo;
    limits.method = limited || aim == SearchAim::Mate ? SearchMethod::Classic : options.search;
    limits.network = options.useNetwork ? &currentNetwork() : nullptr;
}
