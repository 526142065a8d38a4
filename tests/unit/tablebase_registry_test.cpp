// Which tables get registered, under which keys, and what loading prints.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "board/fen.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"
#include "tablebase/registry.h"
#include "tablebase/tablebase.h"
#include "tablebase/wdl_probe.h"

namespace {

using TablebaseRegistry = TablebaseTest;

// Walks every bucket of tbHash and counts the slots that point at the entry under a nonzero key; a
// pointer beside a zero key is not counted. A table whose sides differ should give 2, one key for
// each colouring, and a table with equal sides 1.
int slotsHolding(const WdlEntry* entry) {
  int n = 0;
  for (const auto& bucket : tbHash)
    for (const TbHashSlot& slot : bucket) n += slot.entry == entry && slot.key.load() != 0;
  return n;
}

// Keeps the outcome and drops the win/draw/loss value that probeWdl returns. The tests expect 1
// after a plain successful probe and 0 after a failed one.
ProbeOutcome probeSuccess(const char* fen) {
  ProbeOutcome success = PROBE_FAILED;
  probeWdl(parseFen(fen), success);
  return success;
}

TEST_F(TablebaseRegistry, NamesInRegistrationOrder) {
  const std::vector<std::string>& names = tablebaseNames();
  // An assertion, because the indexing below would run past the end of a shorter list. Five piece
  // kinds give 5 + 15 + 15 + 75 + 35 + 120 + 175 + 70 = 510 names over the eight forms.
  ASSERT_EQ(names.size(), 510u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 510u);
  // The first name of each of the eight forms, and the last name.
  const std::pair<size_t, const char*> firsts[] = {{0, "KQvK"},      {5, "KQvKQ"},     {20, "KQQvK"},
                                                   {35, "KQQvKQ"},   {110, "KQQQvK"},  {145, "KQQvKQQ"},
                                                   {265, "KQQQvKQ"}, {440, "KQQQQvK"}, {509, "KPPPPvK"}};
  for (const auto& [index, name] : firsts) EXPECT_EQ(names[index], name) << index;
  EXPECT_EQ(names[6], "KQvKR");
  EXPECT_EQ(names[146], "KQQvKQR") << "the second side's pair never comes before the first side's";
  // The 15 pairs of pieces, taken without regard to which side comes first, combine into 15 * 16 /
  // 2 = 120 tables, which fill indices 145 to 264.
  EXPECT_EQ(names[264], "KPPvKPP") << "and may equal it";
}

TEST_F(TablebaseRegistry, FoundCountMatchesTheWdlFiles) {
  SKIP_WITHOUT_SYZYGY();
  int expected = 0, largest = 0;
  for (const std::string& name : tablebaseNames())
    if (syzygyTableExists(name + ".rtbw")) {
      ++expected;
      largest = std::max(largest, int(name.size()) - 1);  // letters minus the "v"
    }
  EXPECT_EQ(load(syzygyDir()), "info string Found " + std::to_string(expected) + " tablebases.\n");
  EXPECT_EQ(maxTablebasePieces, largest);
}

TEST_F(TablebaseRegistry, EmptyPathsUnloadSilently) {
  SKIP_WITHOUT_TABLE("KQvK.rtbw");
  for (const char* empty : {"<empty>", ""}) {
    // Loads real tables again for each spelling, so that there is something to unload; the
    // assertion on the next line proves a probe worked just before.
    load(syzygyDir());
    ASSERT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KQ6 w - -"), 1);
    EXPECT_EQ(load(empty), "");
    EXPECT_EQ(maxTablebasePieces, 0);
    EXPECT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KQ6 w - -"), 0) << "a released table must not be probed";
  }
  // This spelling is treated like a path without tables: the count line is printed even though the
  // count is zero.
  EXPECT_EQ(load("<EMPTY>"), "info string Found 0 tablebases.\n") << "only the exact text means no tables";
}

TEST_F(TablebaseRegistry, ColourReversedMaterialFindsTheSameEntry) {
  SKIP_WITHOUT_TABLE("KQvKR.rtbw");
  load(syzygyDir());
  const Board queenAgainstRook = parseFen("8/8/2r5/3k4/8/8/8/KQ6 w - -");
  // The same material with the colours swapped, so its key differs from the first board's while
  // the table is the same.
  const Board rookAgainstQueen = parseFen("8/8/2R5/3K4/8/8/8/kq6 b - -");
  const WdlEntry* entry = lookupTable(materialKeyOf(queenAgainstRook, false));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(lookupTable(materialKeyOf(rookAgainstQueen, false)), entry);
  EXPECT_EQ(lookupTable(materialKeyOf(queenAgainstRook, true)), entry);
  EXPECT_EQ(entry->materialKey, materialKeyOf(queenAgainstRook, false)) << "the name's first side is white";
  EXPECT_FALSE(entry->symmetric);
  EXPECT_EQ(slotsHolding(entry), 2);

  const WdlEntry* symmetric = lookupTable(materialKeyOf(parseFen("8/8/2r5/3k4/8/8/8/KR6 w - -"), false));
  ASSERT_NE(symmetric, nullptr);
  EXPECT_TRUE(symmetric->symmetric);
  EXPECT_EQ(slotsHolding(symmetric), 1);
}

// Directories are searched in order, empty pieces of the list are skipped,
// spaces in a directory name are kept, and only .rtbw files register.
TEST_F(TablebaseRegistry, DirectoryList) {
  SKIP_WITHOUT_TABLE("KRvK.rtbw");
  ScratchDir r("registry");
  std::filesystem::create_directories(r.path / "dir A");
  std::filesystem::create_directories(r.path / "dirB");
  std::filesystem::create_symlink(std::filesystem::path(syzygyDir()) / "KQvK.rtbw", r.path / "dir A" / "KQvK.rtbw");
  std::filesystem::create_symlink(std::filesystem::path(syzygyDir()) / "KRvK.rtbw", r.path / "dirB" / "KRvK.rtbw");
  // Only the link's name matters here: it offers a KBvK.rtbz with no KBvK.rtbw beside it.
  std::filesystem::create_symlink(std::filesystem::path(syzygyDir()) / "KRvK.rtbz", r.path / "dirB" / "KBvK.rtbz");
  const std::string a = (r.path / "dir A").string(), b = (r.path / "dirB").string();

  EXPECT_EQ(load(a + ";;" + b), "info string Found 2 tablebases.\n");
  EXPECT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KQ6 w - -"), 1);
  EXPECT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KR6 w - -"), 1) << "found in the second directory";
  EXPECT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KB6 w - -"), 0) << "a .rtbz alone registers nothing";
  EXPECT_EQ(maxTablebasePieces, 3);

  EXPECT_EQ(load(";" + b + ";"), "info string Found 1 tablebases.\n");
  EXPECT_EQ(load(b + "/nowhere"), "info string Found 0 tablebases.\n");
  EXPECT_EQ(maxTablebasePieces, 0);
}

// Every name present (as empty files, which registration does not read):
// both fixed entry arrays fill exactly and no hash bucket overflows.
TEST_F(TablebaseRegistry, AllNamesRegister) {
  ScratchDir dir("all-names");
  for (const std::string& name : tablebaseNames()) std::ofstream(dir.path / (name + ".rtbw"));
  EXPECT_EQ(load(dir.str()), "info string Found 510 tablebases.\n");
  // Of the five piece kinds, four are not pawns; they make 254 of the names, and the other 256
  // contain a pawn.
  EXPECT_EQ(pieceEntryCount, TBMAX_PIECE);
  EXPECT_EQ(pawnEntryCount, TBMAX_PAWN);
  EXPECT_EQ(maxTablebasePieces, 6);
  int slots = 0;
  for (int i = 0; i < pieceEntryCount; ++i) slots += slotsHolding(&pieceEntries[i].header);
  for (int i = 0; i < pawnEntryCount; ++i) slots += slotsHolding(&pawnEntries[i].header);
  // The equal-sided names are the 5 like KQvKQ and the 15 like KQQvKQQ. They take one slot and the
  // rest two, so the sum is 1000; a key lost to a full bucket would lower it.
  EXPECT_EQ(slots, 2 * 510 - 20) << "20 of the names have two equal sides";
}

TEST_F(TablebaseRegistry, KeysAndEntryShapes) {
  ScratchDir dir("shapes");
  for (const char* name : {"KQvK", "KQQvK", "KRvKR", "KPvKP", "KPPvKP", "KRvKP", "KNNvKP"})
    std::ofstream(dir.path / (std::string(name) + ".rtbw"));
  load(dir.str());
  struct Case {
    const char* fen;  // white holds the name's first side
    int pieces;
    bool symmetric;
    int encodingKind;
    // Both are -1 for a table without pawns, which is how the loop below tells the two sorts
    // apart; encodingKind is -1 for tables with pawns and is not compared there.
    int leading, other;
  };
  // Kind 0 is expected where at least three pieces are the only one of their type and colour, as
  // K, Q and k are in KQvK. KQQvK has just the two kings left as such pieces, so it expects 2.
  const Case cases[] = {
      {"8/8/8/3k4/8/8/8/KQ6 w - -", 3, false, 0, -1, -1},    {"8/8/8/3k4/8/8/8/KQQ5 w - -", 4, false, 2, -1, -1},
      {"8/8/2r5/3k4/8/8/8/KR6 w - -", 4, true, 0, -1, -1},   {"8/8/2p5/3k4/8/5P2/8/K7 w - -", 4, true, -1, 1, 1},
      {"8/8/2p5/3k4/8/4PP2/8/K7 w - -", 5, false, -1, 1, 2},  // the side with fewer pawns leads
      {"8/8/2p5/3k4/8/8/8/KR6 w - -", 4, false, -1, 1, 0},    // the first side has none
      {"8/8/2p5/3k4/8/8/8/KNN5 w - -", 5, false, -1, 1, 0},
  };
  for (const Case& c : cases) {
    const Board board = parseFen(c.fen);
    const uint64_t key = materialKeyOf(board, false);
    const WdlEntry* entry = lookupTable(key);
    ASSERT_NE(entry, nullptr) << c.fen;
    EXPECT_EQ(entry->materialKey, key) << c.fen;
    EXPECT_EQ(lookupTable(materialKeyOf(mirrorBoard(board), false)), entry) << c.fen;
    EXPECT_EQ(entry->pieceCount, c.pieces) << c.fen;
    EXPECT_EQ(entry->symmetric, c.symmetric) << c.fen;
    EXPECT_EQ(entry->hasPawns, c.leading >= 0) << c.fen;
    const TableShape shape = shapeOf(*entry);
    if (c.leading < 0) {
      EXPECT_EQ(shape.encodingKind, c.encodingKind) << c.fen;
    } else {
      EXPECT_EQ(shape.pawnCounts[0], c.leading) << c.fen;
      EXPECT_EQ(shape.pawnCounts[1], c.other) << c.fen;
    }
  }
  EXPECT_EQ(materialKeyOf(parseFen("8/8/8/3k4/8/8/8/K7 w - -"), false), bareKingsKey());
}

// A table whose file disappears after registration is reported on its first
// probe and then fails silently, whichever colour holds which side.
TEST_F(TablebaseRegistry, MissingWdlFileIsReportedOnce) {
  SKIP_WITHOUT_TABLE("KQvKR.rtbw");
  ScratchDir dir("missing");
  dir.linkTable("KQvKR.rtbw");
  dir.linkTable("KQvK.rtbw");
  load(dir.str());
  // Removed only after load, since a name whose file is absent at that time would not be
  // registered and the probe would have nothing to report.
  std::filesystem::remove(dir.path / "KQvKR.rtbw");
  EXPECT_EQ(capturedOutput([] { EXPECT_EQ(probeSuccess("8/8/2r5/3k4/8/8/8/KQ6 w - -"), 0); }),
            "info string Could not find KQvKR.rtbw\n");
  // First the other side to move, then the colours swapped. Both reach the entry that has already
  // failed, so the message must not come again.
  EXPECT_EQ(capturedOutput([] {
              EXPECT_EQ(probeSuccess("8/8/2r5/3k4/8/8/8/KQ6 b - -"), 0);
              EXPECT_EQ(probeSuccess("8/8/2R5/3K4/8/8/8/kq6 w - -"), 0);
            }),
            "");
  EXPECT_EQ(probeSuccess("8/8/8/3k4/8/8/8/KQ6 w - -"), 1) << "other tables still work";
}

}  // namespace
