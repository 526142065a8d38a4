#include "board/attacks.h"

#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "board/bitops.h"

Bitboard kingAttacks[64];
Bitboard knightAttacks[64];
Bitboard rookMasks[64];
Bitboard bishopMasks[64];
MagicEntry bishopMagics[64];
MagicEntry rookMagics[64];
uint8_t cappedDistance[64][64];
uint8_t manhattanDistance[64][64];

const int rookIndexBits[64] = {12, 11, 11, 11, 11, 11, 11, 12, 11, 10, 10, 10, 10, 10, 10, 11, 11, 10, 10, 10, 10, 10,
                               10, 11, 11, 10, 10, 10, 10, 10, 10, 11, 11, 10, 10, 10, 10, 10, 10, 11, 11, 10, 10, 10,
                               10, 10, 10, 11, 11, 10, 10, 10, 10, 10, 10, 11, 12, 11, 11, 11, 11, 11, 11, 12};

const int bishopIndexBits[64] = {6, 5, 5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 7, 7, 7, 7,
                                 5, 5, 5, 5, 7, 9, 9, 7, 5, 5, 5, 5, 7, 9, 9, 7, 5, 5, 5, 5, 7, 7,
                                 7, 7, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5, 6};

namespace {

Bitboard* attackStorage = nullptr;
uint64_t generatorState[2];

// Flood fill along one direction up to and including the first blocker.
Bitboard slide(int square, Bitboard occupancy, int shift, Bitboard wrapMask) {
  Bitboard result = 0;
  Bitboard bit = squareBit(square);
  for (;;) {
    bit = shift > 0 ? (bit << shift) : (bit >> -shift);
    bit &= wrapMask;
    if (!bit) break;
    result |= bit;
    if (bit & occupancy) break;
  }
  return result;
}

// a(n+2) = T(a(n) ^ (a(n+1) >> 17)) with T(v) = v ^ (v << 3). T is linear, so
// this equals T(a(n)) ^ (a(n+1) >> 17) ^ ((a(n+1) >> 14) & ~7), which keeps the
// serial chain through a(n+1) short: the search draws millions of words.
inline uint64_t nextWord(uint64_t older, uint64_t newer) {
  return (older ^ (older << 3)) ^ (newer >> 17) ^ ((newer >> 14) & ~7ULL);
}

// The state lives in two locals of the search loop, not in memory, so that
// the chain of dependent words never waits on a store.
inline uint64_t nextMagicCandidate(uint64_t& state0, uint64_t& state1) {
  const uint64_t a0 = state0, a1 = state1;
  const uint64_t a2 = nextWord(a0, a1);
  const uint64_t a3 = nextWord(a1, a2);
  const uint64_t a4 = nextWord(a2, a3);
  state0 = a3;
  state1 = a4;
  const uint64_t r0 = (a1 ^ a2) | (((a0 | a1) & 0x7F) << 56);
  const uint64_t r1 = (a2 ^ a3) | (((a1 | a2) & 0x7F) << 56);
  const uint64_t r2 = (a3 ^ a4) | (((a2 | a3) & 0x7F) << 56);
  return (r0 & r1 & r2) >> 1;
}

// The candidates in the order the generator yields them. Drawing them is a
// long serial chain of dependent words, so a second thread draws them into a
// ring while the search tests them; the sequence, and so every magic, is the
// same as drawing them in line (which the stream falls back to when no thread
// can be started).
struct CandidateStream {
  static constexpr uint64_t CAPACITY = 1 << 15;
  static constexpr uint64_t BATCH = 512;
  uint64_t ring[CAPACITY];
  std::atomic<uint64_t> produced{0};
  std::atomic<uint64_t> consumed{0};
  std::atomic<bool> finished{false};
  uint64_t next = 0;       // index of the consumer's next candidate
  uint64_t available = 0;  // candidates known to be in the ring
  bool threaded = false;
  uint64_t state0 = 0, state1 = 0;  // the generator, when drawing in line

  void produce() {
    uint64_t s0 = generatorState[0], s1 = generatorState[1];
    uint64_t count = 0;
    while (!finished.load(std::memory_order_relaxed)) {
      if (count - consumed.load(std::memory_order_acquire) > CAPACITY - BATCH) {
        std::this_thread::yield();
        continue;
      }
      for (uint64_t k = 0; k < BATCH; ++k) ring[(count + k) & (CAPACITY - 1)] = nextMagicCandidate(s0, s1);
      count += BATCH;
      produced.store(count, std::memory_order_release);
    }
  }

  uint64_t take() {
    if (!threaded) return nextMagicCandidate(state0, state1);
    while (next == available) {
      available = produced.load(std::memory_order_acquire);
      if (next == available) std::this_thread::yield();
    }
    const uint64_t candidate = ring[next & (CAPACITY - 1)];
    if ((++next & (BATCH - 1)) == 0) consumed.store(next, std::memory_order_release);
    return candidate;
  }
};

CandidateStream candidates;

Bitboard subsets[4096];
Bitboard references[4096];
// Scratch slots of the collision test; a slot counts as empty unless its stamp
// is the current candidate's, which clears the whole table in one step.
Bitboard scratch[4096];
uint32_t scratchStamp[4096];
uint32_t currentStamp = 0;
// Set bits of every 12-bit value, for the quick filter on the product's top bits.
uint8_t topBitCounts[4096];

// Searches the magic of one square and fills its block of the attack storage.
uint64_t findMagic(int square, Bitboard mask, int bits, bool bishop, Bitboard* block) {
  const uint32_t count = 1u << bits;
  // Subsets in enumeration order: counting through the mask's bits, which the
  // carry-rippler step (subset - mask) & mask does one subset at a time.
  Bitboard subset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    subsets[i] = subset;
    references[i] = bishop ? referenceBishopAttacks(square, subset) : referenceRookAttacks(square, subset);
    subset = (subset - mask) & mask;
  }
  for (int rejected = 0; rejected < 100000000; ++rejected) {
    const uint64_t candidate = candidates.take();
    if (topBitCounts[(mask * candidate) >> 52] < 10) continue;
    if (++currentStamp == 0) {
      for (uint32_t& stamp : scratchStamp) stamp = 0;
      currentStamp = 1;
    }
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
      const uint64_t index = (subsets[i] * candidate) >> (64 - bits);
      if (scratchStamp[index] != currentStamp) {
        scratchStamp[index] = currentStamp;
        scratch[index] = references[i];
      } else if (scratch[index] != references[i]) {
        ok = false;
      }
    }
    if (ok) {
      for (uint32_t i = 0; i < count; ++i) block[(subsets[i] * candidate) >> (64 - bits)] = references[i];
      return candidate;
    }
  }
  return 0;
}

}  // namespace

Bitboard referenceBishopAttacks(int square, Bitboard occupancy) {
  return slide(square, occupancy, 9, NOT_FILE_A) | slide(square, occupancy, 7, NOT_FILE_H) |
         slide(square, occupancy, -7, NOT_FILE_A) | slide(square, occupancy, -9, NOT_FILE_H);
}

Bitboard referenceRookAttacks(int square, Bitboard occupancy) {
  return slide(square, occupancy, 8, ~0ULL) | slide(square, occupancy, -8, ~0ULL) |
         slide(square, occupancy, 1, NOT_FILE_A) | slide(square, occupancy, -1, NOT_FILE_H);
}

Bitboard occupancySubset(Bitboard mask, uint32_t index) {
  Bitboard subset = 0;
  for (int j = 0; mask; ++j) {
    const int square = popLowest(mask);
    if (index & (1u << j)) subset |= squareBit(square);
  }
  return subset;
}

void seedMagicGenerator() {
  generatorState[0] = 0x113CE6BA9EULL;
  generatorState[1] = 0x2394508965D4F717ULL;
}

void initAttackTables() {
  for (int s = 0; s < 64; ++s) {
    const Bitboard bit = squareBit(s);
    kingAttacks[s] = ((bit << 8) | (bit >> 8) | ((bit << 1 | bit << 9 | bit >> 7) & NOT_FILE_A) |
                      ((bit >> 1 | bit >> 9 | bit << 7) & NOT_FILE_H));
    const Bitboard notAB = NOT_FILE_A & (NOT_FILE_A << 1);
    const Bitboard notGH = NOT_FILE_H & (NOT_FILE_H >> 1);
    knightAttacks[s] = ((bit << 17 | bit >> 15) & NOT_FILE_A) | ((bit << 15 | bit >> 17) & NOT_FILE_H) |
                       ((bit << 10 | bit >> 6) & notAB) | ((bit << 6 | bit >> 10) & notGH);

    const Bitboard rankMask = RANK_1 << (8 * rankOf(s));
    const Bitboard fileMask = FILE_A << fileOf(s);
    const Bitboard inner = (rankMask | 0x00FFFFFFFFFFFF00ULL) & (fileMask | 0x7E7E7E7E7E7E7E7EULL);
    rookMasks[s] = inner & referenceRookAttacks(s, 0);
    bishopMasks[s] = inner & referenceBishopAttacks(s, 0);
  }

  if (!attackStorage) attackStorage = new Bitboard[ATTACK_TABLE_SIZE]();
  for (int v = 0; v < 4096; ++v) topBitCounts[v] = static_cast<uint8_t>(popCount(Bitboard(v)));

  // Bishop blocks for squares 0..63 from offset 0, then the rook blocks.
  size_t offset = 0;
  for (int s = 0; s < 64; ++s) {
    bishopMagics[s].attacks = attackStorage + offset;
    offset += size_t(1) << bishopIndexBits[s];
  }
  for (int s = 0; s < 64; ++s) {
    rookMagics[s].attacks = attackStorage + offset;
    offset += size_t(1) << rookIndexBits[s];
  }
  // One generator walks through all 128 searches, bishops first.
  candidates.state0 = generatorState[0];
  candidates.state1 = generatorState[1];
  candidates.produced = candidates.consumed = 0;
  candidates.finished = false;
  candidates.next = candidates.available = 0;
  std::thread producer;
  try {
    producer = std::thread([] { candidates.produce(); });
    candidates.threaded = true;
  } catch (const std::system_error&) {
    candidates.threaded = false;
  }
  for (int s = 0; s < 64; ++s) {
    bishopMagics[s].mask = bishopMasks[s];
    bishopMagics[s].shift = 64 - bishopIndexBits[s];
    bishopMagics[s].magic =
        findMagic(s, bishopMasks[s], bishopIndexBits[s], true, const_cast<Bitboard*>(bishopMagics[s].attacks));
  }
  for (int s = 0; s < 64; ++s) {
    rookMagics[s].mask = rookMasks[s];
    rookMagics[s].shift = 64 - rookIndexBits[s];
    rookMagics[s].magic =
        findMagic(s, rookMasks[s], rookIndexBits[s], false, const_cast<Bitboard*>(rookMagics[s].attacks));
  }
  candidates.finished.store(true, std::memory_order_relaxed);
  if (producer.joinable()) producer.join();
}

void initDistanceTables() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int dr = std::abs(rankOf(a) - rankOf(b)), df = std::abs(fileOf(a) - fileOf(b));
      const int chebyshev = dr > df ? dr : df;
      cappedDistance[a][b] = static_cast<uint8_t>(chebyshev < 5 ? chebyshev : 5);
      manhattanDistance[a][b] = static_cast<uint8_t>(dr + df);
    }
}
