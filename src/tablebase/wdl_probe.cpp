/*
 * Turns a position into a win/draw/loss value by combining a search over captures with one lookup
 * in a Syzygy table. The lookup hashes the material to a slot, maps and parses the file on first
 * use, orients the board to the table, gathers the squares and decodes the value at their index.
 * Failure travels through success, so a caller must test it before using the returned number.
 * Threads share the registered entries: preparing and disabling take the lock, while ordinary
 * reads rely on the ready flag alone.
 */
#include "tablebase/wdl_probe.h"

#include <algorithm>

#include "board/bitops.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "tablebase/file_mapping.h"
#include "tablebase/indexing.h"
#include "tablebase/registry.h"
#include "tablebase/section_decoder.h"
#include "tablebase/table_parse.h"
#include "tablebase/tablebase.h"

namespace {

// Maps and parses a registered table on its first probe. Under the lock, so
// only one thread does it; the ready flag is checked again inside, and a
// table another thread has just disabled stays disabled without a second
// report.
bool prepareWdlEntry(const Board& board, uint64_t key, TbHashSlot& slot) {
  WdlEntry& entry = *slot.entry;
  std::lock_guard<std::mutex> guard(tablebaseLock);
  if (entry.ready.load(std::memory_order_relaxed)) return true;
  if (slot.key.load(std::memory_order_relaxed) != key) return false;

  // A board key equal to the table's means white holds the side named first. Otherwise the board
  // has the colour-reversed material, and both the name and the counts swap colours.
  const bool whiteFirst = entry.materialKey == key;
  const std::string name = tableNameOf(board, whiteFirst);
  bool found = false;
  const uint8_t* data = mapTablebaseFile(name, ".rtbw", entry.mapping, found);
  if (!data) {
    if (!found) writeLine("info string Could not find " + name + ".rtbw");
    disableTable(&entry);
    return false;
  }
  uint8_t counts[16];
  tableCodeCounts(board, whiteFirst, counts);
  // The magic test comes first, so a file of another kind is not parsed. A failed parse leaves
  // nothing allocated, so only the mapping has to be undone here.
  if (!hasMagic(data, entry.mapping.length, WDL_MAGIC) || !parseWdlTable(entry, data, entry.mapping.length, counts)) {
    writeLine("info string Corrupted table: " + name + ".rtbw");
    unmapTablebaseFile(entry.mapping);
    disableTable(&entry);
    return false;
  }
  entry.data = data;
  // This must stay the last write. The release pairs with the acquire load in readWdlValue, so a
  // thread that sees ready set also sees the data pointer and the parsed sections.
  entry.ready.store(true, std::memory_order_release);
  return true;
}

// A data block that does not decode: the table is reported once and disabled.
// It stays mapped, since other threads may still be reading it, until the
// registry is replaced.
void disableCorruptEntry(const Board& board, TbHashSlot& slot, uint64_t key) {
  std::lock_guard<std::mutex> guard(tablebaseLock);
  // Several threads can hit the same bad block; those that get the lock after the slot was
  // disabled leave without reporting again.
  if (slot.key.load(std::memory_order_relaxed) != key) return;
  writeLine("info string Corrupted table: " + tableNameOf(board, slot.entry->materialKey == key) + ".rtbw");
  disableTable(slot.entry);
}

// Whether a side that can capture en passant has any other legal move.
bool hasMoveBesidesEnPassant(const Board& board, const MoveList& captures) {
  const int us = board.sideToMove;
  for (const Move m : captures) {
    Board child = board;
    if (!isEnPassant(m) && tryMove(child, m, us)) return true;
  }
  MoveList quiet;
  quietMoves(board, quiet, us);
  for (const Move m : quiet) {
    Board child = board;
    if (tryMove(child, m, us)) return true;
  }
  return false;
}

}  // namespace

uint64_t materialKeyOf(const Board& board, bool swapColours) {
  uint64_t key = 0;
  for (int colour = 0; colour < 2; ++colour) {
    const int keyColour = swapColours ? colour ^ 1 : colour;
    for (int type = PAWN; type <= KING; ++type) {
      const int count = popCount(board.pieces[colour][type]);
      // Here square is a running number among equal pieces, not a board square: three pawns mix in
      // the keys numbered 0, 1 and 2. The key thus depends on material alone, and equal pieces do
      // not cancel each other under XOR.
      for (int square = 0; square < count; ++square) key ^= pieceKey(pieceCode(keyColour, type), square);
    }
  }
  return key;
}

// A symmetric table is read through side 0, so black to move is turned into white to move by
// flipping colours and ranks. Otherwise matching keys need no flip, and reversed material flips
// both and swaps the sides: with black holding the table's first side and to move, side 0 is read.
// The flip 0x38 changes the rank and keeps the file, so square 8 becomes 48.
TableView orientTable(const Board& board, uint64_t tableKey, uint64_t boardKey, bool symmetric) {
  const bool blackToMove = board.sideToMove == BLACK;
  if (symmetric) return TableView{0, blackToMove ? 8 : 0, blackToMove ? 0x38 : 0};
  if (tableKey == boardKey) return TableView{blackToMove ? 1 : 0, 0, 0};
  return TableView{blackToMove ? 0 : 1, 8, 0x38};
}

// King and queen against king and rook gives KQvKR with white first and KRvKQ otherwise. Pieces
// run from queen down to pawn, repeated once per piece.
std::string tableNameOf(const Board& board, bool whiteFirst) {
  std::string name;
  for (int i = 0; i < 2; ++i) {
    const int colour = whiteFirst ? i : i ^ 1;
    if (i) name += 'v';
    name += 'K';
    for (int type = QUEEN; type >= PAWN; --type) name.append(popCount(board.pieces[colour][type]), "PNBRQ"[type]);
  }
  return name;
}

void tableCodeCounts(const Board& board, bool whiteFirst, uint8_t counts[16]) {
  std::fill(counts, counts + 16, 0);
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= KING; ++type) {
      const int tableColour = whiteFirst ? colour : colour ^ 1;
      // With type 4 for the queen, the table's first side counts queens at 5 and the second at 13.
      counts[tableColour * 8 + type + 1] = static_cast<uint8_t>(popCount(board.pieces[colour][type]));
    }
}

int gatherSquares(const Board& board, const TableShape& shape, const TableSection* sections, const TableView& view,
                  int* squares) {
  const int n = shape.pieceCount;
  int i = 0;
  int file = 0;
  if (shape.hasPawns) {
    // The first listed piece is a leading pawn in whichever file section applies, so section 0 can
    // name the colour before the file is known. Code 1 with flip 8 becomes 9, which shifts down to
    // colour 1.
    const int leadColour = (sections[0].pieces[0][0] ^ view.colourFlip) >> 3;
    Bitboard pawns = board.pieces[leadColour][PAWN];
    while (pawns && i < n) squares[i++] = popLowest(pawns) ^ view.squareFlip;
    if (i != shape.pawnCounts[0]) return -1;
    file = leadingPawnFile(squares, i);
  }
  // Each pass writes all squares of one piece kind, so i then stands at the next kind in the list.
  // Equal pieces must therefore be adjacent there.
  const uint8_t* pieces = sections[file].pieces[view.side];
  while (i < n) {
    const int code = pieces[i];
    Bitboard b = board.pieces[(code ^ view.colourFlip) >> 3][(code & 7) - 1];
    // Besides reporting the mismatch, this keeps the loop finite, since an empty set would never
    // advance i.
    if (!b) return -1;
    while (b && i < n) squares[i++] = popLowest(b) ^ view.squareFlip;
  }
  return file;
}

uint64_t positionIndex(const TableShape& shape, const TableSection& section, int side, int* squares) {
  if (shape.hasPawns)
    return pawnTableIndex(section, side, shape.pieceCount, shape.pawnCounts[0], shape.pawnCounts[1], squares);
  return pieceTableIndex(section, side, shape.pieceCount, shape.encodingKind, squares);
}

// The moves may leave the own king in check, so callers must pass each one through tryMove.
void tablebaseCaptures(const Board& board, MoveList& list) {
  const int us = board.sideToMove;
  const Bitboard enemies = board.occupancy[us ^ 1];
  kingCaptures(board, list, us);
  pawnCaptures(board, list, us, enemies, true);
  pieceCaptures(board, list, us, enemies);
}

int readWdlValue(const Board& board, ProbeOutcome& success) {
  const uint64_t key = materialKeyOf(board, false);
  // Two bare kings are a draw and need no table; success keeps its earlier value.
  if (key == bareKingsKey()) return 0;
  TbHashSlot* slot = findTableSlot(key);
  if (!slot) {
    success = PROBE_FAILED;
    return 0;
  }
  WdlEntry& entry = *slot->entry;
  if (!entry.ready.load(std::memory_order_acquire) && !prepareWdlEntry(board, key, *slot)) {
    success = PROBE_FAILED;
    return 0;
  }

  const TableShape shape = shapeOf(entry);
  const TableSection* sections = entry.hasPawns ? pawnEntryOf(entry).sections : &pieceEntryOf(entry).section;
  const TableView view = orientTable(board, entry.materialKey, key, entry.symmetric);
  int squares[TB_MAX_PIECES];
  const int file = gatherSquares(board, shape, sections, view, squares);
  // A negative file must not index sections, so a board that does not match the piece list takes
  // the same path as a block that fails to decode.
  const int value = file < 0 ? DECODE_FAILED
                             : decodeValue(*sections[file].decoder[view.side],
                                           positionIndex(shape, sections[file], view.side, squares));
  // A WDL table stores 0..4; anything else comes from damage the checks could not see.
  if (value == DECODE_FAILED || value < 0 || value > 4) {
    disableCorruptEntry(board, *slot, key);
    success = PROBE_FAILED;
    return 0;
  }
  // Stored 0 becomes a loss (-2), 2 a draw and 3 a cursed win (1).
  return value - 2;
}

// The stored value may be too low where a capture does at least as well, so the result is the
// larger of the two. The recursion ends because each capture removes a piece. The table is read
// last, which lets a cutoff skip it; a failure there reaches the caller through success.
int probeCaptures(const Board& board, int alpha, int beta, ProbeOutcome& success) {
  MoveList captures;
  tablebaseCaptures(board, captures);
  const int us = board.sideToMove;
  for (const Move m : captures) {
    Board child = board;
    if (!tryMove(child, m, us)) continue;
    const int v = -probeCaptures(child, -beta, -alpha, success);
    if (success == PROBE_FAILED) return 0;
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
  }
  const int v = readWdlValue(board, success);
  return std::max(alpha, v);
}

namespace {
int probeWdlValue(const Board& board, ProbeOutcome& success);
}  // namespace

Wdl probeWdl(const Board& board, ProbeOutcome& success) { return Wdl(probeWdlValue(board, success)); }

namespace {
int probeWdlValue(const Board& board, ProbeOutcome& success) {
  success = PROBE_FROM_TABLE;
  MoveList captures;
  tablebaseCaptures(board, captures);
  if (captures.empty()) return readWdlValue(board, success);

  const int us = board.sideToMove;
  // -3 lies below every real value and marks that no such capture has been found. En-passant
  // results are kept apart because the table knows nothing of them.
  int bestCapture = -3, bestEnPassant = -3;
  for (const Move m : captures) {
    Board child = board;
    if (!tryMove(child, m, us)) continue;
    // Only results above bestCapture matter. At -3 the window is the full -2 to 3; at 0 it closes
    // at 0, so the opponent's search stops once it secures a draw.
    const int v = -probeCaptures(child, -2, -bestCapture, success);
    if (success == PROBE_FAILED) return 0;
    if (v > bestCapture) {
      if (v == WDL_WIN) {
        success = PROBE_BY_CAPTURE;
        return 2;
      }
      if (isEnPassant(m))
        bestEnPassant = std::max(bestEnPassant, v);
      else
        bestCapture = v;
    }
  }

  const int v = readWdlValue(board, success);
  if (success == PROBE_FAILED) return 0;
  // With en passant worth 1, other captures -1 and the table 0, the answer is 1 by capture. If the
  // table is at least as good, en passant merely joins the other captures.
  if (bestEnPassant > bestCapture) {
    if (bestEnPassant > v) {
      success = PROBE_BY_CAPTURE;
      return bestEnPassant;
    }
    bestCapture = bestEnPassant;
  }
  if (bestCapture >= v) {
    // Only a winning capture is marked as such: a capture worth -1 against a table value of -2
    // returns -1 as PROBE_FROM_TABLE.
    success = bestCapture > 0 ? PROBE_BY_CAPTURE : PROBE_FROM_TABLE;
    return bestCapture;
  }
  // The table ignores en passant: a draw it reports may be a stalemate that
  // is none because en passant is legal. Only when nothing else can be played
  // is the en-passant result forced.
  if (bestEnPassant > -3 && v == 0) {
    // En passant is worth less than 0 here, as a draw or better has already returned. If it loses
    // (-2) and is the only legal move, the answer is -2 instead of the table's 0.
    if (hasMoveBesidesEnPassant(board, captures)) return 0;
    success = PROBE_BY_CAPTURE;
    return bestEnPassant;
  }
  return v;
}
}  // namespace
