// The transposition table, shared by every search thread without locks.
//
// Threads probe and store concurrently on purpose: a reader may find a
// matching key and then read data another thread has just replaced. That is
// tolerated (scores are only compared against bounds and a table move is
// checked before it is played); each entry is two relaxed 64-bit atomics (the
// key and the packed data), so every access is well defined and a reader never
// sees half of a field.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/bitops.h"
#include "board/board.h"

enum NodeType : uint8_t { EXACT = 0, LOWER_BOUND = 1, UPPER_BOUND = 2, EVAL_ONLY = 3 };

struct TTEntry {
  uint64_t key;
  int16_t score;  // in the table's mate convention; NO_SCORE for evaluation-only entries
  uint16_t move;
  int16_t staticEval;
  int8_t depth;
  uint8_t flags;  // bits 0-1 node type, bits 2-7 generation

  int nodeType() const { return flags & 3; }
  int generation() const { return flags >> 2; }
};
static_assert(sizeof(TTEntry) == 16, "a table entry is 16 bytes");

// One bucket: two slots, 32 bytes, never straddling a cache line.
struct alignas(32) TTBucket {
  std::atomic<uint64_t> key[2];
  std::atomic<uint64_t> data[2];  // score, move, staticEval, depth, flags packed as in TTEntry
};
static_assert(sizeof(TTBucket) == 32, "a bucket is 32 bytes");

struct TranspositionTable {
  TTBucket* buckets = nullptr;
  uint64_t bucketCount = 0;
  uint32_t generation = 0;  // 0..63
  uint64_t megabytes = 0;
};

extern TranspositionTable transpositionTable;

// Probes slot 0, then slot 1; true and the entry when a key matches.
bool ttProbe(uint64_t key, TTEntry& entry);
inline bool ttProbe(const Board& board, TTEntry& entry) { return ttProbe(board.zobristKey, entry); }

// Starts loading the bucket of key into the cache; the probe follows soon after.
inline void ttPrefetch(uint64_t key) {
  prefetchAddress(&transpositionTable.buckets[key & (transpositionTable.bucketCount - 1)]);
}

void ttStore(uint64_t key, int score, Move move, int staticEval, int depth, int nodeType);
inline void ttStore(const Board& board, int score, Move move, int staticEval, int depth, int nodeType) {
  ttStore(board.zobristKey, score, move, staticEval, depth, nodeType);
}

inline int scoreToTT(int score, int ply) {
  if (score >= MATE_BOUND) return score + ply;
  if (score <= -MATE_BOUND) return score - ply;
  return score;
}

inline int scoreFromTT(int score, int ply) {
  if (score == NO_SCORE) return score;
  if (score > MATE_BOUND - 1) return score - ply;
  if (score < -(MATE_BOUND - 1)) return score + ply;
  return score;
}

// Replaces the table by a zero-filled one of the largest power-of-two bucket
// count that fits megabytes, and never more than half the machine's physical
// memory. When that much memory cannot be had, falls back to the largest
// size that can; returns the megabytes in use.
uint64_t ttResize(uint64_t megabytes);
void ttClear();
void ttNewSearch();
int hashfullPermille();

// The ucinewgame action: empty table, cleared ordering tables and evaluation
// caches of every thread.
void clearSearchTables();
