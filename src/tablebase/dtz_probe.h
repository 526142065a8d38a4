// Distance-to-zero probing and the cache of mapped DTZ tables. Used only by
// the thread that prepares the root, one probe at a time, so the cache has no
// lock.
#pragma once

#include <cstdint>

#include "tablebase/tb_types.h"

constexpr int DTZ_CACHE_SLOTS = 64;

struct DtzCacheSlot {
  uint64_t key;
  uint64_t mirrorKey;
  DtzCacheEntry* entry;  // none: the material has no usable DTZ file
};

// Most recently used first.
extern DtzCacheSlot dtzCache[DTZ_CACHE_SLOTS];

// DTZ of a win/draw/loss value -2..2 reached by a zeroing move.
constexpr int wdlToDtz[5] = {-1, -101, 0, 101, 1};

// Unmaps and frees every cached table and empties the cache.
void releaseDtzCache();
// Unmaps, frees and forgets every cached table whose file has shrunk.
void dropShrunkDtzTables();
