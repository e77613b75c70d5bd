// The one reader of decimal integers in text (command words, option values,
// command-line arguments): an optional sign and digits, with nothing after
// them (blanks before them are skipped). A number beyond the 64-bit range
// reads as that range's end, so that a GUI's oversized clock or limit means
// "as much as there is" rather than nonsense.
#ifndef TORVO_CORE_DECIMAL_H
#define TORVO_CORE_DECIMAL_H

#include <cstdint>

// false when the text is no decimal integer.
bool readDecimal(const char* text, std::int64_t& value);

// ... and also when it lies outside [low, high].
bool readDecimalWithin(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value);

// ... held inside [low, high] when it lies outside.
bool readDecimalHeld(const char* text, std::int64_t low, std::int64_t high, std::int64_t& value);

#endif
