#include "tools/openings.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

#include "tools/san.h"

// The table's bytes (made at build time by cmake/embed-file.cmake).
extern const unsigned char kEmbeddedOpenings[];
extern const std::size_t kEmbeddedOpenings_size;

namespace {
constexpr char kField = '\t';
constexpr int kKeyFields = 4;  // placement, side, castling, en passant

using OpeningTable = std::unordered_map<std::string, OpeningName>;

// The table's lines by position; a line without its three fields is passed over.
OpeningTable readTable() {
    OpeningTable table;
    const std::string_view text(reinterpret_cast<const char*>(kEmbeddedOpenings), kEmbeddedOpenings_size);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find(kField);
        const std::size_t second = first == std::string_view::npos ? first : line.find(kField, first + 1);
        if (second == std::string_view::npos || first == 0 || second == first + 1 || second + 1 == line.size())
            continue;
        table.emplace(
            std::string(line.substr(0, first)),
            OpeningName{std::string(line.substr(first + 1, second - first - 1)), std::string(line.substr(second + 1))});
    }
    return table;
}

const OpeningTable& openingTable() {
    static const OpeningTable table = readTable();
    return table;
}

// The table's key of a position: the first four fields of its FEN.
std::string keyOf(const Position& pos) {
    const std::string fen = fenOf(pos);
    int spaces = 0;
    for (std::size_t i = 0; i < fen.size(); ++i)
        if (fen[i] == ' ' && ++spaces == kKeyFields) return fen.substr(0, i);
    return fen;
}

// The tag's value in the record, or nullptr when it has none.
std::string* tagOf(GameRecord& record, const char* name) {
    for (auto& [tag, value] : record.tags)
        if (tag == name) return &value;
    return nullptr;
}

bool known(const std::string* value) { return value && !value->empty() && *value != "?"; }

void setTag(GameRecord& record, const char* name, const std::string& value) {
    if (std::string* old = tagOf(record, name))
        *old = value;
    else
        record.tags.emplace_back(name, value);
}
}  // namespace

bool openingOf(const ReplayedGame& game, OpeningName& out) {
    const OpeningTable& table = openingTable();
    for (std::size_t i = game.positions.size(); i-- > 0;) {
        const auto it = table.find(keyOf(game.positions[i]));
        if (it == table.end()) continue;
        out = it->second;
        return true;
    }
    return false;
}

bool addOpeningTags(GameRecord& record, const ReplayedGame& game) {
    if (record.epd || isChess960Game(record)) return false;
    if (known(tagOf(record, "ECO")) || known(tagOf(record, "Opening"))) return false;
    OpeningName opening;
    if (!openingOf(game, opening)) return false;
    setTag(record, "ECO", opening.eco);
    setTag(record, "Opening", opening.name);
    return true;
}
