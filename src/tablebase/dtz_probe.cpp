#include "tablebase/dtz_probe.h"

#include <algorithm>
#include <climits>

#include "board/output.h"
#include "movegen/movegen.h"
#include "tablebase/file_mapping.h"
#include "tablebase/registry.h"
#include "tablebase/section_decoder.h"
#include "tablebase/table_parse.h"
#include "tablebase/tablebase.h"
#include "tablebase/wdl_probe.h"

DtzCacheSlot dtzCache[DTZ_CACHE_SLOTS];

namespace {

inline int dtzOfWdl(int wdl) { return wdlToDtz[wdl + 2]; }

void freeDtzEntry(DtzCacheEntry* entry) {
  if (!entry) return;
  freeDtzSections(*entry);
  unmapTablebaseFile(entry->mapping);
  delete entry;
}

// Maps and parses the DTZ file of a registered table; none when it is missing
// (silently) or corrupt (reported).
DtzCacheEntry* loadDtzEntry(const Board& board, const WdlEntry& wdlEntry, uint64_t key) {
  DtzCacheEntry* entry = new DtzCacheEntry{};
  const TableShape shape = shapeOf(wdlEntry);
  entry->key = wdlEntry.materialKey;
  entry->pieceCount = shape.pieceCount;
  entry->symmetric = shape.symmetric;
  entry->hasPawns = shape.hasPawns;
  entry->encodingKind = shape.encodingKind;
  entry->pawnCounts[0] = shape.pawnCounts[0];
  entry->pawnCounts[1] = shape.pawnCounts[1];

  const bool whiteFirst = wdlEntry.materialKey == key;
  bool found = false;
  const std::string name = tableNameOf(board, whiteFirst);
  entry->data = mapTablebaseFile(name, ".rtbz", entry->mapping, found);
  if (!entry->data) {
    delete entry;
    return nullptr;
  }
  uint8_t counts[16];
  tableCodeCounts(board, whiteFirst, counts);
  if (!hasMagic(entry->data, entry->mapping.length, DTZ_MAGIC) ||
      !parseDtzTable(*entry, entry->data, entry->mapping.length, counts)) {
    writeLine("info string Corrupted table: " + name + ".rtbz");
    unmapTablebaseFile(entry->mapping);
    delete entry;
    return nullptr;
  }
  return entry;
}

// The cache slot of the board's material, moved to the front; none when the
// material is not registered.
DtzCacheSlot* findDtzSlot(const Board& board, uint64_t key) {
  for (int i = 0; i < DTZ_CACHE_SLOTS; ++i) {
    if (dtzCache[i].key != key && dtzCache[i].mirrorKey != key) continue;
    const DtzCacheSlot found = dtzCache[i];
    for (int j = i; j > 0; --j) dtzCache[j] = dtzCache[j - 1];
    dtzCache[0] = found;
    return &dtzCache[0];
  }

  const WdlEntry* wdlEntry = lookupTable(key);
  if (!wdlEntry) return nullptr;
  freeDtzEntry(dtzCache[DTZ_CACHE_SLOTS - 1].entry);
  for (int j = DTZ_CACHE_SLOTS - 1; j > 0; --j) dtzCache[j] = dtzCache[j - 1];
  const uint64_t mirrorKey = wdlEntry->materialKey == key ? materialKeyOf(board, true) : key;
  dtzCache[0] = DtzCacheSlot{wdlEntry->materialKey, mirrorKey, nullptr};
  dtzCache[0].entry = loadDtzEntry(board, *wdlEntry, key);
  return &dtzCache[0];
}

// Reads the stored distance; success -1 when the file stores the other side
// to move, 0 when a block does not decode (the table is then dropped).
int readDtzValue(const Board& board, DtzCacheSlot& slot, uint64_t key, int wdl, ProbeOutcome& success) {
  DtzCacheEntry& entry = *slot.entry;
  const TableShape shape = shapeOf(entry);
  const TableView view = orientTable(board, entry.key, key, entry.symmetric);
  // A DTZ section stores one side to move, with one piece list.
  const TableView storedSide{0, view.colourFlip, view.squareFlip};
  int squares[TB_MAX_PIECES];
  const int file = gatherSquares(board, shape, entry.sections, storedSide, squares);
  int value = DECODE_FAILED;
  if (file >= 0) {
    const uint8_t flags = entry.pairsFlags[file];
    if ((!entry.symmetric || entry.hasPawns) && view.side != (flags & 1)) {
      success = PROBE_OTHER_SIDE;
      return 0;
    }
    value = decodeValue(*entry.sections[file].decoder[0], positionIndex(shape, entry.sections[file], 0, squares));
    if (value != DECODE_FAILED && (flags & 2)) {
      static constexpr int LIST_OF_WDL[5] = {1, 3, -1, 2, 0};
      const uint16_t position = entry.mapPositions[file][LIST_OF_WDL[wdl + 2]];
      const uint8_t* list = entry.mapStart + position;
      value = value < list[-1] ? list[value] : DECODE_FAILED;
    }
    if (value != DECODE_FAILED && !((wdl == WDL_WIN && (flags & 4)) || (wdl == WDL_LOSS && (flags & 8)))) value *= 2;
  }
  if (value == DECODE_FAILED) {
    writeLine("info string Corrupted table: " + tableNameOf(board, entry.key == key) + ".rtbz");
    freeDtzEntry(slot.entry);
    slot.entry = nullptr;
    success = PROBE_FAILED;
    return 0;
  }
  return value;
}

}  // namespace

void releaseDtzCache() {
  for (DtzCacheSlot& slot : dtzCache) {
    freeDtzEntry(slot.entry);
    slot = DtzCacheSlot{0, 0, nullptr};
  }
}

void dropShrunkDtzTables() {
  for (DtzCacheSlot& slot : dtzCache) {
    if (!slot.entry || !mappedFileShrank(slot.entry->mapping)) continue;
    freeDtzEntry(slot.entry);
    slot = DtzCacheSlot{0, 0, nullptr};
  }
}

int probeDtz(const Board& board, ProbeOutcome& success) {
  const int wdl = probeWdl(board, success);
  if (wdl == 0 || success == PROBE_FAILED) return 0;
  if (success == PROBE_BY_CAPTURE) return dtzOfWdl(wdl);

  const int us = board.sideToMove;
  MoveList quiet;
  if (wdl > 0) {
    // A winning pawn move zeroes at once.
    quietMoves(board, quiet, us);
    for (const Move m : quiet) {
      if (pieceTypeOn(board, us, moveFrom(m)) != PAWN || isCapture(m)) continue;
      Board child = board;
      if (!tryMove(child, m, us)) continue;
      const int v = -probeWdl(child, success);
      if (success == PROBE_FAILED) return 0;
      if (v == wdl) return dtzOfWdl(wdl);
    }
  }

  const uint64_t key = materialKeyOf(board, false);
  DtzCacheSlot* slot = findDtzSlot(board, key);
  if (!slot || !slot->entry) {
    success = PROBE_FAILED;
    return dtzOfWdl(wdl);
  }
  const int value = readDtzValue(board, *slot, key, wdl, success);
  if (success == PROBE_FAILED) return 0;
  if (success != PROBE_OTHER_SIDE) return wdl > 0 ? dtzOfWdl(wdl) + value : dtzOfWdl(wdl) - value;

  // The file stores the other side to move: one ply of search over the
  // moves that do not zero. A win takes the shortest winning reply, anything
  // else the longest resistance.
  if (wdl < 0) quietMoves(board, quiet, us);
  success = PROBE_FROM_TABLE;
  int best = wdl > 0 ? INT_MAX : dtzOfWdl(wdl);
  for (const Move m : quiet) {
    if (isCapture(m) || pieceTypeOn(board, us, moveFrom(m)) == PAWN) continue;
    Board child = board;
    if (!tryMove(child, m, us)) continue;
    const int d = probeDtz(child, success);
    if (success == PROBE_FAILED) return 0;
    if (wdl > 0) {
      if (d < 0) best = std::min(best, 1 - d);
    } else if (-d <= best) {
      best = -d - 1;
    }
  }
  // A win with no winning reply to read means the DTZ and WDL tables
  // disagree: no distance can be given.
  if (best == INT_MAX) {
    success = PROBE_FAILED;
    return 0;
  }
  return best;
}
