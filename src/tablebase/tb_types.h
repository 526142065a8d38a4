// Records of the tablebase prober: parsed file sections, registry entries and
// DTZ cache entries. All of them are plain data; the functions that fill and
// read them live in the files of their concern.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int TB_MAX_PIECES = 6;

// A read-only view of a whole table file, and the file kept open so that its
// size can be checked against the view later.
struct TableMapping {
  void* address = nullptr;
  size_t length = 0;
  int fd = -1;
};

// Decoder of one stored side of one file section. Allocated in one piece with
// the two arrays it owns (base values, then symbol lengths) and freed as one.
// Every pointer into the file has been checked at parse time to lie inside it.
struct alignas(8) SectionDecoder {
  const uint8_t* indexTable;      // 6-byte entries: 32-bit block, 16-bit offset
  const uint8_t* sizeTable;       // 16-bit values per block: values in the block minus one
  const uint8_t* data;            // blocks of 2^blockSizeExponent bytes
  const uint8_t* offsets;         // 16-bit first symbol of each code length, from minLength on
  uint8_t* symbolLengths;         // values a symbol expands to, minus one
  const uint8_t* symbolPatterns;  // 3 bytes a symbol
  uint32_t blockSizeExponent;
  uint32_t indexBits;    // 0: a constant section
  uint32_t minLength;    // for a constant section, the constant value
  uint64_t* baseValues;  // one per code length, minLength..maxLength
  // Limits that keep decoding inside the tables.
  uint32_t maxLength;
  uint32_t symbolCount;
  uint64_t indexEntries;
  uint32_t blockCount;
  uint64_t sizeEntries;  // blocks plus the extra entries the walk may read
};

// One file section (the whole table without pawns, or one leading-pawn file).
// Piece codes: bits 0..2 piece type + 1, bit 3 the colour relative to the table.
struct TableSection {
  uint8_t pieces[2][TB_MAX_PIECES];  // per stored side, in index order
  uint8_t norm[2][TB_MAX_PIECES];    // group sizes at the first position of each group
  uint64_t factor[2][TB_MAX_PIECES];
  SectionDecoder* decoder[2];
};

// The shape of a table, shared by its WDL entry and its DTZ cache entry.
struct TableShape {
  uint8_t pieceCount;  // kings included
  bool symmetric;
  bool hasPawns;
  uint8_t encodingKind;   // tables without pawns: 0, or 2 when no piece type occurs once
  uint8_t pawnCounts[2];  // tables with pawns: leading colour's pawns, then the other's
};

struct WdlEntry {
  const uint8_t* data;  // none until the file is first probed
  uint64_t materialKey;
  TableMapping mapping;
  // Set once the file is mapped and parsed; probes read it without the lock.
  std::atomic<bool> ready;
  uint8_t pieceCount;
  bool symmetric;
  bool hasPawns;
};

struct WdlPieceEntry {
  WdlEntry header;
  uint8_t encodingKind;
  TableSection section;
};

struct WdlPawnEntry {
  WdlEntry header;
  uint8_t pawnCounts[2];  // leading colour, other colour
  TableSection sections[4];
};

// Entries are reached through their header; both kinds start with it.
static_assert(std::is_standard_layout<WdlPieceEntry>::value && std::is_standard_layout<WdlPawnEntry>::value,
              "entries must be reachable from their header");

struct DtzCacheEntry {
  const uint8_t* data;
  uint64_t key;
  TableMapping mapping;
  uint8_t pieceCount;
  bool symmetric;
  bool hasPawns;
  uint8_t encodingKind;
  uint8_t pawnCounts[2];
  TableSection sections[4];  // one stored side each (side 0)
  uint8_t pairsFlags[4];
  uint16_t mapPositions[4][4];  // first value byte of each value-map list, from mapStart
  const uint8_t* mapStart;
};

inline TableShape shapeOf(const DtzCacheEntry& e) {
  return TableShape{e.pieceCount, e.symmetric, e.hasPawns, e.encodingKind, {e.pawnCounts[0], e.pawnCounts[1]}};
}
