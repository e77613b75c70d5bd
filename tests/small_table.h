// For test suites that import many positions but never search: the attack
// tables are built once, and every import (which renews the transposition
// table) allocates a small table while the suite runs, which keeps the many
// imports quick, notably under the sanitizers.
#ifndef TORVO_TESTS_SMALL_TABLE_H
#define TORVO_TESTS_SMALL_TABLE_H

#include <cstdint>

#include "movegen/attacks.h"
#include "search/tt.h"

namespace small_table {

inline std::uint32_t savedHashBuckets = 0;

inline void suiteSetUp() {
    static bool tablesReady = false;
    if (!tablesReady) {
        initAttacks();
        tablesReady = true;
    }
    savedHashBuckets = hashBuckets;
    hashBuckets = 1024;
}

// Later suites get the table of the normal size again.
inline void suiteTearDown() {
    hashBuckets = savedHashBuckets;
    allocateHashTable();
}

}  // namespace small_table

#endif
