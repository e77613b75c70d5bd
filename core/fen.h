// Setting up the global position from FEN text, and the built-in positions.
#ifndef TORVO_CORE_FEN_H
#define TORVO_CORE_FEN_H

constexpr int kBuiltinPositionCount = 44;
extern const char* const builtinPositions[kBuiltinPositionCount];

// True on success; on failure the reason has been printed and the position
// is not usable until the next successful import.
bool importFen(const char* text);
// importFen of built-in entry n; false without output for n outside 0..43.
bool loadBuiltinPosition(int n);

#endif
