#include "search/tt.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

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

inline TTBucket& bucketOf(uint64_t key) {
  return transpositionTable.buckets[key & (transpositionTable.bucketCount - 1)];
}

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

namespace {

constexpr size_t HUGE_PAGE = size_t(2) << 20;

// Tables up to this size are written through when they are allocated or
// cleared, so that all their pages are resident before a search starts: a
// search that touched fresh pages would wait on the kernel for each one, up to
// a few hundred milliseconds for the first iterations of a large table.
// Larger tables are left to fault in as the search writes them, so that
// setting or clearing them answers at once.
constexpr size_t RESIDENT_LIMIT = size_t(2) << 30;
// Each clearing thread takes at least this much of the table.
constexpr size_t CLEAR_SHARE = size_t(128) << 20;
constexpr unsigned MAX_CLEAR_THREADS = 8;

// Writes zeros over the table, split over a few threads when it is large.
// No search runs meanwhile.
void zeroTable(void* memory, size_t bytes) {
  char* const base = static_cast<char*>(memory);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned parts =
      unsigned(std::min<size_t>({size_t(cores), size_t(MAX_CLEAR_THREADS), std::max<size_t>(1, bytes / CLEAR_SHARE)}));
  const size_t share = bytes / parts;
  auto zeroPart = [=](unsigned i) { std::memset(base + i * share, 0, i + 1 == parts ? bytes - i * share : share); };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < parts; ++i) {
    try {
      helpers.emplace_back(zeroPart, i);
    } catch (const std::system_error&) {
      zeroPart(i);  // no thread to be had: this one does the part
    }
  }
  zeroPart(0);
  for (std::thread& t : helpers) t.join();
}

// Half of the machine's physical memory: a table larger than that would push
// the rest of the system, and then the engine itself, out of memory.
uint64_t memoryCeilingMegabytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX;
  return uint64_t(pages) / 2 * uint64_t(pageSize) >> 20;
}

struct TableMemory {
  void* mapping = nullptr;  // what munmap releases
  size_t mappedBytes = 0;
} tableMemory;

// Fresh anonymous memory reads as zero. Large tables sit on 2 MB boundaries
// so that the kernel can back them with huge pages: the probes are random,
// and 4 KB pages would miss the TLB.
void* mapTable(size_t bytes) {
  const size_t alignment = bytes >= HUGE_PAGE ? HUGE_PAGE : 64;
  const size_t mappedBytes = bytes + alignment;
  void* mapping =
      mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + alignment - 1) & ~uintptr_t(alignment - 1);
#if defined(MADV_HUGEPAGE)
  if (alignment == HUGE_PAGE) madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
  tableMemory.mapping = mapping;
  tableMemory.mappedBytes = mappedBytes;
  return reinterpret_cast<void*>(start);
}

void unmapTable() {
  if (tableMemory.mapping) munmap(tableMemory.mapping, tableMemory.mappedBytes);
  tableMemory = TableMemory{};
  transpositionTable.buckets = nullptr;
  transpositionTable.bucketCount = 0;
  transpositionTable.megabytes = 0;
}

uint64_t largestPowerOfTwoAtMost(uint64_t n) {
  uint64_t p = 1;
  while (p <= n / 2) p *= 2;
  return p;
}

}  // namespace

uint64_t ttResize(uint64_t megabytes) {
  unmapTable();
  const uint64_t ceiling = memoryCeilingMegabytes();
  if (megabytes > ceiling) megabytes = std::max<uint64_t>(largestPowerOfTwoAtMost(ceiling), 1);
  // When the memory cannot be had, try half the size.
  for (uint64_t mb = megabytes; mb >= 1; mb /= 2) {
    const uint64_t count = largestPowerOfTwoAtMost(mb * (uint64_t(1) << 20) / sizeof(TTBucket));
    void* memory = mapTable(count * sizeof(TTBucket));
    if (memory) {
      if (count * sizeof(TTBucket) <= RESIDENT_LIMIT) zeroTable(memory, count * sizeof(TTBucket));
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
  const size_t bytes = transpositionTable.bucketCount * sizeof(TTBucket);
  // A very large table is handed back to the kernel, which gives zero pages
  // on the next touch: clearing it by hand would keep the engine from
  // answering for seconds.
  if (bytes <= RESIDENT_LIMIT || madvise(transpositionTable.buckets, bytes, MADV_DONTNEED) != 0)
    zeroTable(transpositionTable.buckets, bytes);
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
  clearThreadEvalCaches();
}

namespace {
// Table of 16 megabytes from static initialisation on.
struct InitialTable {
  InitialTable() { ttResize(16); }
} initialTable;
}  // namespace
