// The transposition table, shared by all the threads of a search:
// one array of three-slot buckets addressed by the low bits of the position
// key, cleared whenever the front end sets up a position; the probe and store
// rules of the alpha-beta search and the walk of the principal variation
// through stored moves.
//
// Several searches read and write it at once without locks. A slot is two
// 64-bit words written one after the other: the entry's data (info and move)
// and its key XOR that data. A slot read while another thread writes it shows
// a key that matches no position (the two words do not belong together), so a
// torn entry is only a miss; and a stored move is checked against the
// generated moves before it is made.
#ifndef TORVO_SEARCH_TT_H
#define TORVO_SEARCH_TT_H

#include <atomic>
#include <cstdint>

#include "core/position.h"

enum Bound : int { EmptySlot = 0, UpperBound = 1, LowerBound = 2, ExactScore = 3 };

// One entry as stored: key, info (bound 0-1, score + 10000 2-17, depth 18-25,
// age 26-28) and move.
struct HashEntry {
    HashKey key;
    std::uint32_t info;
    Move move;
};

// One slot of the table: the entry's data (info in the low half, move in the
// high half) and its key XOR that data. Both words are read and written
// whole (relaxed atomics), so a slot can tear only between them.
struct HashSlot {
    std::atomic<std::uint64_t> check;
    std::atomic<std::uint64_t> data;

    HashEntry load() const {
        const std::uint64_t d = data.load(std::memory_order_relaxed);
        const std::uint64_t c = check.load(std::memory_order_relaxed);
        return HashEntry{c ^ d, std::uint32_t(d), Move(d >> 32)};
    }
    void store(const HashEntry& e) {
        const std::uint64_t d = std::uint64_t(e.info) | (std::uint64_t(e.move) << 32);
        data.store(d, std::memory_order_relaxed);
        check.store(e.key ^ d, std::memory_order_relaxed);
    }
};

struct HashBucket {
    HashSlot slot[3];
};
static_assert(sizeof(HashBucket) == 48, "three 16-byte slots");

constexpr std::uint32_t kDefaultHashBuckets = 1u << 21;  // 96 MiB
constexpr std::uint32_t kMinHashBuckets = 1024;

constexpr std::uint32_t packInfo(int score, int bound, int depth, int age) {
    return (std::uint32_t(score + 10000) << 2) | std::uint32_t(bound) | (std::uint32_t(depth) << 18) |
           (std::uint32_t(age) << 26);
}
constexpr int infoBound(std::uint32_t info) { return int(info & 3); }
constexpr int infoScore(std::uint32_t info) { return int((info >> 2) & 0xFFFF) - 10000; }
constexpr int infoDepth(std::uint32_t info) { return int((info >> 18) & 0xFF); }
constexpr int infoAge(std::uint32_t info) { return int((info >> 26) & 7); }

enum ProbeResult { NoCutoff, Cutoff };

struct ProbeOutcome {
    ProbeResult result;
    bool exact;     // the cutoff came from an exact entry
    int value;      // the node's return value when result is Cutoff
    Move hashMove;  // 0 when none
    bool hasHint;   // a too-shallow entry that is not a lower bound
    int hintScore;
    int hintDepth;
};

class TranspositionTable {
  public:
    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Gives the table `buckets` empty buckets (a power of two, at least
    // kMinHashBuckets): a table of that size is cleared in place, otherwise the
    // old one is released and a new one allocated. Its memory is written in full
    // here, so that no search pays for the first touch of a page. When memory is
    // short the size is halved until an allocation succeeds. Returns the number
    // of buckets the table has now: 0 when not even the smallest table could be
    // had, and then there is no table.
    std::uint32_t resize(std::uint32_t buckets);
    // Empties every slot of the table, keeping its size.
    void clear();
    std::uint32_t buckets() const { return buckets_; }

    // The entry of the first slot whose key equals key; false when there is none.
    bool find(HashKey key, HashEntry& out) const;
    // The probe for the position of key at a node of remaining depth w (w > 0) or
    // at a leaf (w <= 0). exact is set on a cutoff by an exact entry.
    ProbeOutcome probe(HashKey key, int w, int alpha, int beta) const;
    void store(HashKey key, int age, int depth, int score, int bound, Move move);
    // Lengthens the principal variation row (from index p on, row holding
    // `length` moves up to p) by walking stored moves on b; returns the new length.
    // The board is left as it was.
    int walkStoredMoves(Board& b, Move* row, int p, int length) const;
    // Per mille of a sample of slots that hold entries of the search of age `age`.
    int hashFull(int age) const;
    // The bucket of key.
    HashBucket& bucketOf(HashKey key) const { return table_[key & (buckets_ - 1)]; }
    // Asks the processor to bring key's bucket (48 bytes: one or two cache lines) into its cache.
    void prefetch(HashKey key) const {
        const char* bucket = reinterpret_cast<const char*>(&bucketOf(key));
        __builtin_prefetch(bucket);
        __builtin_prefetch(bucket + sizeof(HashBucket) - 1);
    }

  private:
    HashBucket* table_ = nullptr;
    std::uint32_t buckets_ = 0;    // a power of two
    std::uint32_t allocated_ = 0;  // the size of table_'s block, in buckets
};

#endif
