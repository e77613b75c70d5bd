/*
 * Parses through strtoll and insists the whole text is consumed; both ranged readers build on
 * that, and a failed read leaves value untouched.
 */
#include "core/decimal.h"

#include <cstdlib>

bool readDecimal(const char* text, std::int64_t& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // "-" converts nothing, so end stays at text; "12x" leaves end at the x.
    if (end == text || *end) return false;
    value = std::int64_t(v);
    return true;
}

bool readDecimalWithin(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    std::int64_t v;
    // v is set only if readDecimal succeeds, so that test comes first.
    if (!readDecimal(text, v) || v < low || v > high) return false;
    value = v;
    return true;
}

bool readDecimalHeld(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value) {
    std::int64_t v;
    if (!readDecimal(text, v)) return false;
    value = v < low ? low : v > high ? high : v;
    return true;
}
