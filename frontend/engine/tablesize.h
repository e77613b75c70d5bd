// The transposition table as the front end sizes it (start-up, UCI's Hash)
// and renews it (a new position, "remove", "Clear Hash"). When memory is short
// the smaller table that could be had is kept and the protocol's words say so;
// without any table the engine cannot search, says so and ends.
#ifndef TORVO_FRONTEND_ENGINE_TABLESIZE_H
#define TORVO_FRONTEND_ENGINE_TABLESIZE_H

#include <cstdint>

// The sizes a table may be given in MiB (UCI's Hash, xboard's memory).
constexpr int kMinTableMiB = 1;
constexpr int kMaxTableMiB = 4096;

// A table of `buckets` buckets (a power of two; no more than a run's bounds allow).
void sizeTable(std::uint32_t buckets);
// The largest table of a power of two of buckets that fits in mib MiB (held
// at kMinTableMiB..kMaxTableMiB).
void sizeTableMiB(int mib);
// Every entry forgotten.
void renewTable();

#endif
