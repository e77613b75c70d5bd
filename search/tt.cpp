#include "search/tt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/platform.h"
#include "core/position.h"
#include "movegen/legal.h"
#include "movegen/makemove.h"

TranspositionTable::~TranspositionTable() { releaseTableMemory(table_, std::size_t(allocated_) * sizeof(HashBucket)); }

void TranspositionTable::clear() {
    // Every byte is written, so a fresh block's pages are all mapped now.
    if (table_) std::memset(static_cast<void*>(table_), 0, std::size_t(buckets_) * sizeof(HashBucket));
}

std::uint32_t TranspositionTable::resize(std::uint32_t buckets) {
    if (buckets < kMinHashBuckets) buckets = kMinHashBuckets;
    // The same size again: the block is kept and cleared in place, so its
    // pages stay mapped from one position to the next.
    if (!table_ || allocated_ != buckets) {
        // The old table goes first, so that its memory can serve the new one.
        releaseTableMemory(table_, std::size_t(allocated_) * sizeof(HashBucket));
        table_ = nullptr;
        allocated_ = buckets_ = 0;
        while (!table_) {
            table_ = static_cast<HashBucket*>(allocateTableMemory(std::size_t(buckets) * sizeof(HashBucket)));
            if (table_) break;
            if (buckets == kMinHashBuckets) return 0;
            buckets /= 2;
        }
        allocated_ = buckets_ = buckets;
    }
    clear();
    return buckets_;
}

bool TranspositionTable::find(HashKey key, HashEntry& out) const {
    const HashBucket& b = bucketOf(key);
    for (const HashSlot& slot : b.slot) {
        out = slot.load();
        if (out.key == key) return true;
    }
    return false;
}

ProbeOutcome TranspositionTable::probe(HashKey key, int w, int alpha, int beta) const {
    ProbeOutcome out{NoCutoff, false, 0, 0, false, 0, 0};
    HashEntry e;
    if (!find(key, e)) return out;
    int bound = infoBound(e.info), score = infoScore(e.info), depth = infoDepth(e.info);
    if (w > 0) out.hashMove = e.move;
    if (w <= 0 || depth >= w) {
        if (bound == LowerBound && score >= beta) {
            out.result = Cutoff;
            out.value = beta;
        } else if (bound == UpperBound && alpha >= score) {
            out.result = Cutoff;
            out.value = alpha;
        } else if (bound == ExactScore) {
            out.result = Cutoff;
            out.exact = true;
            out.value = score;
        }
    } else if (bound != LowerBound) {
        out.hasHint = true;
        out.hintScore = score;
        out.hintDepth = depth;
    }
    return out;
}

void TranspositionTable::store(HashKey key, int age, int depth, int score, int bound, Move move) {
    const HashEntry entry{key, packInfo(score, bound, depth, age), move};
    HashBucket& b = bucketOf(key);
    const HashEntry first = b.slot[0].load();
    b.slot[2].store(b.slot[1].load());
    if (depth >= infoDepth(first.info) || infoAge(first.info) != age) {
        b.slot[1].store(first);
        b.slot[0].store(entry);
    } else {
        b.slot[1].store(entry);
    }
}

int TranspositionTable::walkStoredMoves(Board& b, Move* row, int p, int length) const {
    int limit = 10000, made = 0;
    for (int i = p; i < kMaxPly; ++i) {
        const HashKey key = b.pos.key;
        HashEntry hit{};
        bool found = false;
        for (const HashSlot& slot : bucketOf(key).slot) {
            const HashEntry e = slot.load();
            if (e.key == key && e.move != 0 && infoDepth(e.info) <= limit) {
                hit = e;
                found = true;
                break;
            }
        }
        if (!found) break;
        const Move m = hit.move;
        const int depth = infoDepth(hit.info);
        // A stored move is made only when it is one of the position's own moves.
        if (!isGenerated(b.pos, m) || !makeMove(b, m)) break;
        ++made;
        row[i] = m;
        ++length;
        limit = depth;
    }
    while (made--) takeBack(b);
    return length;
}

int TranspositionTable::hashFull(int age) const {
    // The share of the first thousand slots that hold an entry of this search.
    constexpr int kSampleBuckets = 334;
    const int buckets = buckets_ < kSampleBuckets ? int(buckets_) : kSampleBuckets;
    int used = 0, seen = 0;
    for (int b = 0; b < buckets; ++b)
        for (const HashSlot& slot : table_[b].slot) {
            const HashEntry e = slot.load();
            ++seen;
            if (infoBound(e.info) != EmptySlot && infoAge(e.info) == age) ++used;
        }
    return seen ? used * 1000 / seen : 0;
}
