// The table registry: which tables exist, their material keys, and the hash
// that finds a table's entry from a position's material.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tablebase/tb_types.h"

constexpr int TBMAX_PIECE = 254;
constexpr int TBMAX_PAWN = 256;
constexpr int TB_HASH_BUCKETS = 1024;
constexpr int TB_HASH_SLOTS = 5;

// A slot's key is cleared (one relaxed 64-bit store) when its table turns out
// to be missing or corrupt, while other threads may be reading it.
struct TbHashSlot {
  std::atomic<uint64_t> key;
  WdlEntry* entry;
};

extern TbHashSlot tbHash[TB_HASH_BUCKETS][TB_HASH_SLOTS];
extern WdlPieceEntry pieceEntries[TBMAX_PIECE];
extern WdlPawnEntry pawnEntries[TBMAX_PAWN];
extern int pieceEntryCount;
extern int pawnEntryCount;

// Held while a WDL entry is mapped and parsed.
extern std::mutex tablebaseLock;

// The 510 names of up to six pieces, in registration order.
const std::vector<std::string>& tablebaseNames();

// XOR of the Zobrist keys of piece code colour * 6 + type on squares
// 0..count - 1, over counts[colour][type].
uint64_t materialKeyOfCounts(const int counts[2][6]);
uint64_t bareKingsKey();

TbHashSlot* findTableSlot(uint64_t key);
WdlEntry* lookupTable(uint64_t key);

// Clears the key of every slot of the entry, so that its material fails at
// lookup from now on (both orientations).
void disableTable(const WdlEntry* entry);

inline WdlPieceEntry& pieceEntryOf(WdlEntry& entry) { return reinterpret_cast<WdlPieceEntry&>(entry); }
inline WdlPawnEntry& pawnEntryOf(WdlEntry& entry) { return reinterpret_cast<WdlPawnEntry&>(entry); }
inline const WdlPieceEntry& pieceEntryOf(const WdlEntry& entry) {
  return reinterpret_cast<const WdlPieceEntry&>(entry);
}
inline const WdlPawnEntry& pawnEntryOf(const WdlEntry& entry) { return reinterpret_cast<const WdlPawnEntry&>(entry); }

TableShape shapeOf(const WdlEntry& entry);
