/*
 * Finds out which endgame tables are on disk and maps a position's material to the matching entry.
 * Loading a path first releases the old tables, then splits the path into directories, and finally
 * tries the generated names one by one, giving each table found an array entry and one or two hash
 * slots. Registration only checks that the file exists; mapping and parsing come later, so an
 * entry starts out not ready. The entry arrays, their counts, the hash and the directory list are
 * shared state and must be reset together, because hash slots point straight into the arrays.
 */
#include "tablebase/registry.h"

#include <cstdlib>

#include "board/board.h"
#include "board/output.h"
#include "tablebase/dtz_probe.h"
#include "tablebase/file_mapping.h"
#include "tablebase/indexing.h"
#include "tablebase/table_parse.h"
#include "tablebase/tablebase.h"

// A bucket is picked by the top ten bits of the material key (key >> 54 gives 0..1023), then its
// slots are scanned in order.
TbHashSlot tbHash[TB_HASH_BUCKETS][TB_HASH_SLOTS];
WdlPieceEntry pieceEntries[TBMAX_PIECE];
WdlPawnEntry pawnEntries[TBMAX_PAWN];
int pieceEntryCount = 0;
int pawnEntryCount = 0;
int maxTablebasePieces = 0;
// When false, root ranking scores any non-zero distance as a full win or loss and leaves the
// fifty-move counter out of the score.
bool syzygy50MoveRule = true;
std::mutex tablebaseLock;

namespace {

constexpr const char* PIECE_LETTERS = "KQRBNP";
constexpr const char* OTHER_LETTERS = "QRBNP";

std::vector<std::string> buildNames() {
  std::vector<std::string> names;
  auto letter = [](int i) { return std::string(1, OTHER_LETTERS[i]); };
  for (int a = 0; a < 5; ++a) names.push_back("K" + letter(a) + "vK");
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b) names.push_back("K" + letter(a) + "vK" + letter(b));
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b) names.push_back("K" + letter(a) + letter(b) + "vK");
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b)
      for (int c = 0; c < 5; ++c) names.push_back("K" + letter(a) + letter(b) + "vK" + letter(c));
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b)
      for (int c = b; c < 5; ++c) names.push_back("K" + letter(a) + letter(b) + letter(c) + "vK");
  // The second side's pair never comes before the first side's pair.
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b)
      for (int c = a; c < 5; ++c)
        for (int d = c == a ? b : c; d < 5; ++d)
          names.push_back("K" + letter(a) + letter(b) + "vK" + letter(c) + letter(d));
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b)
      for (int c = b; c < 5; ++c)
        for (int d = 0; d < 5; ++d) names.push_back("K" + letter(a) + letter(b) + letter(c) + "vK" + letter(d));
  for (int a = 0; a < 5; ++a)
    for (int b = a; b < 5; ++b)
      for (int c = b; c < 5; ++c)
        for (int d = c; d < 5; ++d) names.push_back("K" + letter(a) + letter(b) + letter(c) + letter(d) + "vK");
  return names;
}

[[noreturn]] void fatal(const char* message) {
  writeLine(std::string("info string ") + message);
  std::exit(1);
}

// A slot counts as free when its entry is null, not when its key is 0, so the slot of a disabled
// table is not reused before the next release. A full bucket ends the process.
void insertKey(uint64_t key, WdlEntry* entry) {
  TbHashSlot* bucket = tbHash[key >> 54];
  for (int i = 0; i < TB_HASH_SLOTS; ++i)
    if (!bucket[i].entry) {
      bucket[i].key.store(key, std::memory_order_relaxed);
      bucket[i].entry = entry;
      return;
    }
  fatal("HSHMAX too low!");
}

void registerTable(const std::string& name) {
  if (!tableFileExists(name, ".rtbw")) return;

  int counts[2][6] = {};
  int side = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == 'v') {
      side = 1;
      continue;
    }
    // The position in PIECE_LETTERS runs opposite to the type numbers: R is found at 2 and becomes
    // type 5 - 2 = 3.
    const int letter = static_cast<int>(std::string(PIECE_LETTERS).find(name[i]));
    counts[side][KING - letter]++;  // K Q R B N P are types 5 down to 0
  }
  const int mirrored[2][6] = {{counts[1][0], counts[1][1], counts[1][2], counts[1][3], counts[1][4], counts[1][5]},
                              {counts[0][0], counts[0][1], counts[0][2], counts[0][3], counts[0][4], counts[0][5]}};
  const uint64_t key = materialKeyOfCounts(counts);
  const uint64_t mirrorKey = materialKeyOfCounts(mirrored);
  const bool hasPawns = counts[0][PAWN] + counts[1][PAWN] > 0;

  WdlEntry* entry;
  if (hasPawns) {
    if (pawnEntryCount == TBMAX_PAWN) fatal("TBMAX_PAWN limit too low!");
    WdlPawnEntry& e = pawnEntries[pawnEntryCount++];
    // For KPPvKP the counts 2 and 1 are swapped, so the leading group is the single pawn. For
    // KQvKP they are 0 and 1, and the swap keeps the leading group from being empty.
    int leading = counts[0][PAWN], other = counts[1][PAWN];
    // The leading colour has the smaller non-zero number of pawns (the first side on a tie).
    if (other > 0 && (other < leading || leading == 0)) std::swap(leading, other);
    e.pawnCounts[0] = static_cast<uint8_t>(leading);
    e.pawnCounts[1] = static_cast<uint8_t>(other);
    entry = &e.header;
  } else {
    if (pieceEntryCount == TBMAX_PIECE) fatal("TBMAX_PIECE limit too low!");
    WdlPieceEntry& e = pieceEntries[pieceEntryCount++];
    // A piece other than a king that occurs exactly once on its side selects kind 0: KRvKR has
    // one, while KNNvK has none and gets kind 2.
    bool unique = false;
    for (int c = 0; c < 2; ++c)
      for (int t = PAWN; t < KING; ++t) unique |= counts[c][t] == 1;
    e.encodingKind = unique ? 0 : 2;
    entry = &e.header;
  }

  int pieces = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t) pieces += counts[c][t];
  entry->data = nullptr;
  entry->materialKey = key;
  entry->mapping = TableMapping{};
  entry->ready.store(false, std::memory_order_relaxed);
  entry->pieceCount = static_cast<uint8_t>(pieces);
  // Equal keys mean both sides have the same material, as in KRvKR.
  entry->symmetric = key == mirrorKey;
  entry->hasPawns = hasPawns;
  if (pieces > maxTablebasePieces) maxTablebasePieces = pieces;

  insertKey(key, entry);
  // Both colour assignments lead to the same entry. A symmetric table has just one key, and
  // inserting it twice would waste a slot of the bucket.
  if (mirrorKey != key) insertKey(mirrorKey, entry);
}

// Returns the entry to its state just after registration: no data, no mapping, not ready. Parsed
// sections exist only once the entry is ready, hence the test. No lock is taken, so no probe may
// be using the entry meanwhile.
void releaseEntry(WdlEntry& entry) {
  if (entry.ready.load(std::memory_order_relaxed)) freeWdlSections(entry);
  unmapTablebaseFile(entry.mapping);
  entry.data = nullptr;
  entry.ready.store(false, std::memory_order_relaxed);
}

// Forgets every registered table, so that nothing released can be probed.
void releaseTablebases() {
  // The entries must be released before the counts are zeroed, since the counts bound these loops.
  for (int i = 0; i < pieceEntryCount; ++i) releaseEntry(pieceEntries[i].header);
  for (int i = 0; i < pawnEntryCount; ++i) releaseEntry(pawnEntries[i].header);
  releaseDtzCache();
  tablebaseDirs.clear();
  pieceEntryCount = 0;
  pawnEntryCount = 0;
  maxTablebasePieces = 0;
  for (auto& bucket : tbHash)
    for (TbHashSlot& slot : bucket) {
      slot.key.store(0, std::memory_order_relaxed);
      slot.entry = nullptr;
    }
}

}  // namespace

// A table whose file shrank loses its mapping but keeps its hash slots, so lookups still find the
// entry, now not ready. Entries that were never mapped are passed over.
void recheckTablebaseFiles() {
  for (int i = 0; i < pieceEntryCount; ++i)
    if (mappedFileShrank(pieceEntries[i].header.mapping)) releaseEntry(pieceEntries[i].header);
  for (int i = 0; i < pawnEntryCount; ++i)
    if (mappedFileShrank(pawnEntries[i].header.mapping)) releaseEntry(pawnEntries[i].header);
  dropShrunkDtzTables();
}

const std::vector<std::string>& tablebaseNames() {
  static const std::vector<std::string> names = buildNames();
  return names;
}

uint64_t materialKeyOfCounts(const int counts[2][6]) {
  // Each further piece of a kind uses the next square's key, because XORing the same key twice
  // would cancel out and make two knights look like none.
  uint64_t key = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= KING; ++type)
      for (int square = 0; square < counts[colour][type]; ++square) key ^= pieceKey(pieceCode(colour, type), square);
  return key;
}

// Equals materialKeyOfCounts for one king on each side and nothing else.
uint64_t bareKingsKey() { return pieceKey(KING, 0) ^ pieceKey(6 + KING, 0); }

TbHashSlot* findTableSlot(uint64_t key) {
  TbHashSlot* bucket = tbHash[key >> 54];
  for (int i = 0; i < TB_HASH_SLOTS; ++i)
    if (bucket[i].key.load(std::memory_order_relaxed) == key) return &bucket[i];
  return nullptr;
}

WdlEntry* lookupTable(uint64_t key) {
  TbHashSlot* slot = findTableSlot(key);
  return slot ? slot->entry : nullptr;
}

// Scans the whole hash because an entry may sit under two keys in different buckets. The entry
// pointer is left in place, so a thread that has already found the slot still reads a valid
// pointer.
void disableTable(const WdlEntry* entry) {
  for (auto& bucket : tbHash)
    for (TbHashSlot& slot : bucket)
      if (slot.entry == entry) slot.key.store(0, std::memory_order_relaxed);
}

TableShape shapeOf(const WdlEntry& entry) {
  TableShape shape{entry.pieceCount, entry.symmetric, entry.hasPawns, 0, {0, 0}};
  // hasPawns tells which array the entry lives in, and so which of the two casts is valid; it must
  // be tested before either is used.
  if (entry.hasPawns) {
    shape.pawnCounts[0] = pawnEntryOf(entry).pawnCounts[0];
    shape.pawnCounts[1] = pawnEntryOf(entry).pawnCounts[1];
  } else {
    shape.encodingKind = pieceEntryOf(entry).encodingKind;
  }
  return shape;
}

void loadTablebases(const std::string& path) {
  initTablebaseIndexing();
  releaseTablebases();
  // A blank path or "<empty>" stops here, with the old tables already released and no count
  // reported.
  const size_t first = path.find_first_not_of(" \t");
  if (first == std::string::npos || path.compare(first, path.find_last_not_of(" \t") + 1 - first, "<empty>") == 0)
    return;

  // Whitespace around a directory is not part of its name; inside it, it is.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    const size_t first = path.find_first_not_of(" \t", start);
    // A blank segment, as between two semicolons, has its first non-blank character at or beyond
    // end and is skipped. This also keeps end - 1 from wrapping when end is 0.
    if (first != std::string::npos && first < end) {
      const size_t last = path.find_last_not_of(" \t", end - 1);
      tablebaseDirs.push_back(path.substr(first, last + 1 - first));
    }
    start = end + 1;
  }
  // The directories must be complete by now, as registerTable searches them for each name.
  for (const std::string& name : tablebaseNames()) registerTable(name);
  writeLine("info string Found " + std::to_string(pieceEntryCount + pawnEntryCount) + " tablebases.");
}
