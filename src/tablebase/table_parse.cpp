#include "tablebase/table_parse.h"

#include "tablebase/indexing.h"
#include "tablebase/registry.h"
#include "tablebase/section_decoder.h"

namespace {

constexpr int PAWN_CODE = 1;  // piece type + 1

// A piece list must hold exactly the table's material, identical pieces next
// to each other, and (with pawns) the leading pawns first, then the other
// colour's pawns.
bool validPieceList(const uint8_t* list, const TableShape& shape, const uint8_t codeCounts[16], int leadCode) {
  uint8_t seen[16] = {};
  for (int i = 0; i < shape.pieceCount; ++i) {
    const int code = list[i];
    if ((code & 7) < 1 || (code & 7) > 6) return false;
    if (i > 0 && code != list[i - 1] && seen[code]) return false;
    ++seen[code];
  }
  for (int code = 0; code < 16; ++code)
    if (seen[code] != codeCounts[code]) return false;
  if (!shape.hasPawns) return true;
  const int leading = shape.pawnCounts[0], other = shape.pawnCounts[1];
  if ((leadCode & 7) != PAWN_CODE || codeCounts[leadCode] != leading) return false;
  for (int i = 0; i < leading + other; ++i)
    if (list[i] != (i < leading ? leadCode : leadCode ^ 8)) return false;
  return true;
}

// Piece headers from offset 5 on: orders and piece lists of every section and
// stored side, then their group sizes, factors and numbers of positions.
bool readPieceHeaders(const uint8_t* data, size_t size, size_t& at, const TableShape& shape, TableSection* sections,
                      int sectionCount, int sides, const uint8_t codeCounts[16], uint64_t positions[4][2]) {
  const int n = shape.pieceCount;
  const int leading = shape.pawnCounts[0], other = shape.pawnCounts[1];
  int leadCode = -1;
  for (int f = 0; f < sectionCount; ++f) {
    TableSection& section = sections[f];
    const size_t orderBytes = shape.hasPawns && other > 0 ? 2 : 1;
    if (size - at < orderBytes + n) return false;
    const int order[2] = {data[at] & 15, data[at] >> 4};
    const int order2[2] = {orderBytes == 2 ? data[at + 1] & 15 : 15, orderBytes == 2 ? data[at + 1] >> 4 : 15};
    at += orderBytes;
    for (int i = 0; i < n; ++i) {
      section.pieces[0][i] = data[at + i] & 15;
      section.pieces[1][i] = data[at + i] >> 4;
    }
    at += n;
    for (int s = 0; s < sides; ++s) {
      if (shape.hasPawns && leadCode < 0) leadCode = section.pieces[s][0];
      if (!validPieceList(section.pieces[s], shape, codeCounts, leadCode)) return false;
      if (shape.hasPawns) {
        if (other > 0 && order2[s] >= 15) return false;
        pawnTableGroups(section, s, n, leading, other);
        positions[f][s] = pawnTableFactors(section, s, n, order[s], order2[s], f);
      } else {
        pieceTableGroups(section, s, n, shape.encodingKind);
        positions[f][s] = pieceTableFactors(section, s, n, order[s], shape.encodingKind);
      }
      if (positions[f][s] == 0) return false;
    }
  }
  at += at & 1;
  return at <= size;
}

// Index tables, then size tables, then 64-byte aligned data, in header order.
bool placeTables(const uint8_t* data, size_t size, size_t at, TableSection* sections, int sectionCount, int sides,
                 const SectionSizes sizes[4][2]) {
  for (int f = 0; f < sectionCount; ++f)
    for (int s = 0; s < sides; ++s) {
      if (sizes[f][s].indexTable > size - at) return false;
      sections[f].decoder[s]->indexTable = data + at;
      at += sizes[f][s].indexTable;
    }
  for (int f = 0; f < sectionCount; ++f)
    for (int s = 0; s < sides; ++s) {
      if (sizes[f][s].sizeTable > size - at) return false;
      sections[f].decoder[s]->sizeTable = data + at;
      at += sizes[f][s].sizeTable;
    }
  for (int f = 0; f < sectionCount; ++f)
    for (int s = 0; s < sides; ++s) {
      // A constant section has no data; skipping its alignment changes nothing
      // for the sections after it.
      if (sizes[f][s].data == 0) continue;
      at = (at + 63) & ~size_t(63);
      if (at > size || sizes[f][s].data > size - at) return false;
      sections[f].decoder[s]->data = data + at;
      at += sizes[f][s].data;
    }
  return true;
}

void freeSections(TableSection* sections, int sectionCount) {
  for (int f = 0; f < sectionCount; ++f)
    for (SectionDecoder*& decoder : sections[f].decoder) {
      freeSectionDecoder(decoder);
      decoder = nullptr;
    }
}

TableSection* wdlSections(WdlEntry& entry, int& count) {
  count = entry.hasPawns ? 4 : 1;
  return entry.hasPawns ? pawnEntryOf(entry).sections : &pieceEntryOf(entry).section;
}

}  // namespace

bool hasMagic(const uint8_t* data, size_t size, uint32_t magic) { return size >= 4 && loadLe32(data) == magic; }

bool parseWdlTable(WdlEntry& entry, const uint8_t* data, size_t size, const uint8_t codeCounts[16]) {
  int sectionCount;
  TableSection* sections = wdlSections(entry, sectionCount);
  for (int f = 0; f < sectionCount; ++f) sections[f].decoder[0] = sections[f].decoder[1] = nullptr;
  if (size < 6) return false;
  const uint8_t flags = data[4];
  const bool split = flags & 1;
  // A table that is not symmetric must store both sides to move.
  if (bool(flags & 2) != entry.hasPawns || (!split && !entry.symmetric)) return false;
  const int sides = split ? 2 : 1;
  const TableShape shape = shapeOf(entry);

  size_t at = 5;
  uint64_t positions[4][2] = {};
  if (!readPieceHeaders(data, size, at, shape, sections, sectionCount, sides, codeCounts, positions)) return false;
  SectionSizes sizes[4][2] = {};
  for (int f = 0; f < sectionCount; ++f)
    for (int s = 0; s < sides; ++s) {
      sections[f].decoder[s] = parseSectionDecoder(data, size, at, positions[f][s], true, sizes[f][s]);
      if (!sections[f].decoder[s]) {
        freeSections(sections, sectionCount);
        return false;
      }
    }
  if (!placeTables(data, size, at, sections, sectionCount, sides, sizes)) {
    freeSections(sections, sectionCount);
    return false;
  }
  return true;
}

bool parseDtzTable(DtzCacheEntry& entry, const uint8_t* data, size_t size, const uint8_t codeCounts[16]) {
  const int sectionCount = entry.hasPawns ? 4 : 1;
  for (TableSection& section : entry.sections) section.decoder[0] = section.decoder[1] = nullptr;
  if (size < 6) return false;
  if (bool(data[4] & 2) != entry.hasPawns) return false;
  const TableShape shape = shapeOf(entry);

  size_t at = 5;
  uint64_t positions[4][2] = {};
  if (!readPieceHeaders(data, size, at, shape, entry.sections, sectionCount, 1, codeCounts, positions)) return false;
  SectionSizes sizes[4][2] = {};
  for (int f = 0; f < sectionCount; ++f) {
    entry.pairsFlags[f] = at < size ? data[at] : 0;
    // A symmetric table with pawns is always read as side 0; a section that
    // stored only side 1 could never be read, and the search for the other
    // side to move would never end.
    if (entry.symmetric && entry.hasPawns && (entry.pairsFlags[f] & 1)) {
      freeSections(entry.sections, sectionCount);
      return false;
    }
    entry.sections[f].decoder[0] = parseSectionDecoder(data, size, at, positions[f][0], false, sizes[f][0]);
    if (!entry.sections[f].decoder[0]) {
      freeSections(entry.sections, sectionCount);
      return false;
    }
  }

  // Value maps of the sections that have one: four lists of a length byte and
  // that many values, positions counted from the start of all maps.
  const size_t mapAt = at;
  entry.mapStart = data + mapAt;
  bool fits = true;
  for (int f = 0; f < sectionCount && fits; ++f) {
    if (!(entry.pairsFlags[f] & 2)) continue;
    for (int i = 0; i < 4 && fits; ++i) {
      fits = at < size && at - mapAt + 1 <= 0xFFFF;
      if (!fits) break;
      entry.mapPositions[f][i] = static_cast<uint16_t>(at - mapAt + 1);
      at += 1 + data[at];
      fits = at <= size;
    }
  }
  at += at & 1;
  if (!fits || at > size || !placeTables(data, size, at, entry.sections, sectionCount, 1, sizes)) {
    freeSections(entry.sections, sectionCount);
    return false;
  }
  return true;
}

void freeWdlSections(WdlEntry& entry) {
  int sectionCount;
  TableSection* sections = wdlSections(entry, sectionCount);
  freeSections(sections, sectionCount);
}

void freeDtzSections(DtzCacheEntry& entry) { freeSections(entry.sections, entry.hasPawns ? 4 : 1); }
