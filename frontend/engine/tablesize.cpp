#include "frontend/engine/tablesize.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/engine/enginesearch.h"
#include "frontend/engine/runbounds.h"
#include "frontend/output/protocolwords.h"
#include "search/tt.h"

void sizeTable(std::uint32_t buckets) {
    if (runBounds.hashBuckets && buckets > runBounds.hashBuckets) buckets = runBounds.hashBuckets;
    engineSearch().waitIdle();
    const std::uint32_t got = engineTable().resize(buckets);
    if (got == 0) {
        protocolWords().noTableMemory();
        std::exit(1);
    }
    if (got == buckets) return;
    protocolWords().smallerTable(got, std::uint64_t(got) * sizeof(HashBucket));
    std::fflush(stdout);
}

void sizeTableMiB(int mib) {
    mib = mib < kMinTableMiB ? kMinTableMiB : mib > kMaxTableMiB ? kMaxTableMiB : mib;
    const std::uint64_t fitting = (std::uint64_t(mib) << 20) / sizeof(HashBucket);
    std::uint64_t buckets = kMinHashBuckets;
    while (buckets * 2 <= fitting && buckets * 2 <= (std::uint64_t(1) << 31)) buckets *= 2;
    sizeTable(std::uint32_t(buckets));
}

void renewTable() {
    engineSearch().waitIdle();
    engineTable().clear();
}
