#include "search/tt.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

#include "search/thread_data.h"

TranspositionTable transpositionTable;

namespace {

inline uint64_t packData(int score, Move move, int staticEval, int depth, int flags) {
  return uint64_t(uint16_t(int16_t(score))) | (uint64_t(move) << 16) | (uint64_t(uint16_t(int16_t(staticEval))) << 32) |
         (uint64_t(uint8_t(int8_t(depth))) << 48) | (uint64_t(uint8_t(flags)) << 56);
}

inline void unpackData(uint64_t data, TTEntry& entry) {
  entry.score = int16_t(uint16_t(data));
  entry.move = uint16_t(data >> 16);
  entry.staticEval = int16_t(uint16_t(data >> 32));
  entry.depth = int8_t(uint8_t(data >> 48));
  entry.flags = uint8_t(data >> 56);
}

inline TTBucket& bucketOf(uint64_t key) { return transpositionTable.buckets[key & (transpositionTable.bucketCount - 1)]; }

// Table of 16 megabytes from static initialisation on.
struct InitialTable {
  InitialTable() { ttResize(16); }
} initialTable;

}  // namespace

bool ttProbe(uint64_t key, TTEntry& entry) {
  TTBucket& bucket = bucketOf(key);
  for (int slot = 0; slot < 2; ++slot)
    if (bucket.key[slot].load(std::memory_order_relaxed) == key) {
      entry.key = key;
      unpackData(bucket.data[slot].load(std::memory_order_relaxed), entry);
      return true;
    }
  return false;
}

void ttStore(uint64_t key, int score, Move move, int staticEval, int depth, int nodeType) {
  TTBucket& bucket = bucketOf(key);
  const uint32_t generation = transpositionTable.generation;
  const uint64_t data = packData(score, move, staticEval, depth, int(nodeType | (generation << 2)));
  for (int slot = 0; slot < 2; ++slot)
    if (bucket.key[slot].load(std::memory_order_relaxed) == key) {
      bucket.data[slot].store(data, std::memory_order_relaxed);
      return;
    }
  int value[2];
  for (int slot = 0; slot < 2; ++slot) {
    TTEntry old;
    unpackData(bucket.data[slot].load(std::memory_order_relaxed), old);
    const int age = int((generation - uint32_t(old.generation())) & 63);
    value[slot] = depth - old.depth + 16 * age;
  }
  const int chosen = value[0] < value[1] ? 1 : 0;
  if (value[chosen] < -2) return;
  bucket.key[chosen].store(key, std::memory_order_relaxed);
  bucket.data[chosen].store(data, std::memory_order_relaxed);
}

uint64_t ttResize(uint64_t megabytes) {
  std::free(transpositionTable.buckets);
  transpositionTable.buckets = nullptr;
  for (uint64_t mb = megabytes; mb >= 1; mb /= 2) {
    uint64_t count = 1;
    while (count * 2 <= mb * (uint64_t(1) << 20) / sizeof(TTBucket)) count *= 2;
    // Aligned to a cache line so that no bucket straddles two lines. When the
    // memory cannot be had, try half the size.
    void* memory = nullptr;
    const size_t bytes = count * sizeof(TTBucket);
    // Large tables sit on 2 MB boundaries so that the kernel can back them with
    // huge pages: the probes are random, and 4 KB pages would miss the TLB.
    const size_t alignment = bytes >= (size_t(2) << 20) ? (size_t(2) << 20) : 64;
    if (posix_memalign(&memory, alignment, bytes) == 0) {
#if defined(MADV_HUGEPAGE)
      if (alignment > 64) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
      std::memset(memory, 0, count * sizeof(TTBucket));
      transpositionTable.buckets = static_cast<TTBucket*>(memory);
      transpositionTable.bucketCount = count;
      transpositionTable.megabytes = mb;
      break;
    }
  }
  transpositionTable.generation = 0;
  return transpositionTable.megabytes;
}

void ttClear() {
  std::memset(static_cast<void*>(transpositionTable.buckets), 0, transpositionTable.bucketCount * sizeof(TTBucket));
  transpositionTable.generation = 0;
}

void ttNewSearch() { transpositionTable.generation = (transpositionTable.generation + 1) & 63; }

int hashfullPermille() {
  int count = 0;
  const uint64_t buckets = transpositionTable.bucketCount < 500 ? transpositionTable.bucketCount : 500;
  for (uint64_t b = 0; b < buckets; ++b)
    for (int slot = 0; slot < 2; ++slot) {
      // A never-written slot (key 0) is not an entry, whatever its generation bits say.
      if (transpositionTable.buckets[b].key[slot].load(std::memory_order_relaxed) == 0) continue;
      TTEntry entry;
      unpackData(transpositionTable.buckets[b].data[slot].load(std::memory_order_relaxed), entry);
      if (uint32_t(entry.generation()) == transpositionTable.generation) ++count;
    }
  return count;
}

void clearSearchTables() {
  ttClear();
  clearOrderingTables();
}
