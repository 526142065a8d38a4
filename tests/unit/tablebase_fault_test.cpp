// Table files are outside input: truncated, empty, unmappable and corrupt
// files are reported, disabled and never read outside their mapping, and the
// other tables keep working.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"
#include "tablebase/registry.h"
#include "tablebase/tablebase.h"
#include "tablebase/wdl_probe.h"
#include "uci/command_loop.h"

namespace {

std::vector<char> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Table {
  const char* name;
  const char* fen;  // a position of this material
};

const Table QUEEN_AGAINST_ROOK{"KQvKR", "8/8/2r5/3k4/8/8/8/KQ6 w - -"};
const Table PAWN_AGAINST_PAWN{"KPvKP", "8/8/2p5/3k4/8/5P2/8/K7 w - -"};
const char* const OTHER_TABLE_FEN = "8/8/8/3k4/8/8/8/KQ6 w - -";  // KQvK, a win

// Positions of the vector files with the material of fen, in both colours.
std::vector<Board> positionsLike(const char* fen) {
  const Board model = parseFen(fen);
  const uint64_t key = materialKeyOf(model, false), mirror = materialKeyOf(model, true);
  std::vector<Board> boards;
  for (const std::string& line : readDataLines("tb-probes.epd")) {
    const Board b = parseFen(line.substr(0, line.find(" wdl_table ")));
    const uint64_t k = materialKeyOf(b, false);
    if (k == key || k == mirror) boards.push_back(b);
  }
  return boards;
}

class TablebaseFault : public TablebaseTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_TABLE("KQvKR.rtbw");
    SKIP_WITHOUT_TABLE("KPvKP.rtbw");
    SKIP_WITHOUT_TABLE("KQvK.rtbw");
    SKIP_WITHOUT_TABLE("KRvK.rtbw");
  }

  // A directory with the given bytes under the table's WDL (or DTZ) name, the
  // real file of the other kind, and the real KQvK and KRvK tables.
  void prepare(const Table& table, const char* extension, const std::vector<char>& bytes) {
    dir = std::make_unique<ScratchDir>("fault");
    writeBytes(dir->path / (std::string(table.name) + extension), bytes);
    const std::string other = std::string(extension) == ".rtbw" ? ".rtbz" : ".rtbw";
    dir->linkTable(table.name + other);
    for (const char* file : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw", "KRvK.rtbz"}) dir->linkTable(file);
    ASSERT_EQ(load(dir->str()), "info string Found 3 tablebases.\n");
  }

  // The first probe reports the table (with the text expected, when given);
  // later probes of it in either colour fail silently; KQvK still works.
  void expectWdlDisabled(const Table& table, const std::string& report) {
    const Board board = parseFen(table.fen);
    ProbeOutcome success = PROBE_FROM_TABLE;
    const std::string first = capturedOutput([&] { probeWdl(board, success); });
    EXPECT_EQ(success, 0);
    EXPECT_EQ(first, report);
    const std::string later = capturedOutput([&] {
      EXPECT_EQ(probeWdl(board, success), 0);
      EXPECT_EQ(success, 0);
      probeWdl(mirrorBoard(board), success);
      EXPECT_EQ(success, 0);
      EXPECT_EQ(probeDtz(board, success), 0);
      EXPECT_EQ(success, 0);
    });
    EXPECT_EQ(later, "");
    expectOtherTableWorks();
  }

  static void expectOtherTableWorks() {
    ProbeOutcome success = PROBE_FAILED;
    EXPECT_EQ(probeWdl(parseFen(OTHER_TABLE_FEN), success), 2);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(probeDtz(parseFen(OTHER_TABLE_FEN), success), 17);
    EXPECT_NE(success, 0);
  }

  std::unique_ptr<ScratchDir> dir;
};

// Cuts inside the magic, the piece headers, the pairs headers, the tables and
// the data; cuts at page multiples make any read past the end fault.
TEST_F(TablebaseFault, TruncatedWdlFiles) {
  for (const Table& table : {QUEEN_AGAINST_ROOK, PAWN_AGAINST_PAWN}) {
    const std::vector<char> bytes = readBytes(syzygyDir() + "/" + table.name + ".rtbw");
    for (size_t cut : {size_t(3), size_t(5), size_t(9), size_t(24), size_t(60), size_t(200), size_t(4096), size_t(8192),
                       bytes.size() / 2, bytes.size() - 100, bytes.size() - 17}) {
      SCOPED_TRACE(std::string(table.name) + " cut at " + std::to_string(cut));
      prepare(table, ".rtbw", std::vector<char>(bytes.begin(), bytes.begin() + long(cut)));
      expectWdlDisabled(table, "info string Corrupted table: " + std::string(table.name) + ".rtbw\n");
    }
  }
}

TEST_F(TablebaseFault, EmptyAndRandomWdlFiles) {
  prepare(QUEEN_AGAINST_ROOK, ".rtbw", {});
  expectWdlDisabled(QUEEN_AGAINST_ROOK, "info string Corrupted table: KQvKR.rtbw\n");

  std::mt19937 rng(11);
  std::vector<char> noise(4096);
  for (char& c : noise) c = char(rng());
  prepare(QUEEN_AGAINST_ROOK, ".rtbw", noise);
  expectWdlDisabled(QUEEN_AGAINST_ROOK, "info string Corrupted table: KQvKR.rtbw\n");
}

// A file cut short after it was mapped is let go when a new game starts: the
// next probe maps it anew and reports it, where reading the old mapping past
// the file's end would have killed the process.
TEST_F(TablebaseFault, FilesCutAfterMappingAreLetGoAtANewGame) {
  for (const char* extension : {".rtbw", ".rtbz"}) {
    SCOPED_TRACE(extension);
    const std::string file = std::string(QUEEN_AGAINST_ROOK.name) + extension;
    prepare(QUEEN_AGAINST_ROOK, extension, readBytes(syzygyDir() + "/" + file));
    const Board board = parseFen(QUEEN_AGAINST_ROOK.fen);
    ProbeOutcome success = PROBE_FROM_TABLE;
    EXPECT_EQ(capturedOutput([&] { probeDtz(board, success); }), "");
    EXPECT_NE(success, 0);
    std::filesystem::resize_file(dir->path / file, 4096);
    EXPECT_EQ(capturedOutput([&] { handleCommand(engineState(), "ucinewgame"); }), "");
    EXPECT_EQ(capturedOutput([&] { probeDtz(board, success); }), "info string Corrupted table: " + file + "\n");
    EXPECT_EQ(success, 0);
    expectOtherTableWorks();
  }
}

// Only regular files are tables: a directory or a FIFO under a table's name
// is passed over, and opening a FIFO must not wait for a writer.
TEST_F(TablebaseFault, NamesThatAreNotRegularFiles) {
  prepare(QUEEN_AGAINST_ROOK, ".rtbw", {});
  std::filesystem::remove(dir->path / "KQvKR.rtbw");
  std::filesystem::create_directory(dir->path / "KQvKR.rtbw");
  expectWdlDisabled(QUEEN_AGAINST_ROOK, "info string Could not find KQvKR.rtbw\n");
  EXPECT_EQ(load(dir->str()), "info string Found 2 tablebases.\n");

  std::filesystem::remove(dir->path / "KQvKR.rtbw");
  ASSERT_EQ(::mkfifo((dir->path / "KQvKR.rtbw").c_str(), 0600), 0);
  EXPECT_EQ(load(dir->str()), "info string Found 2 tablebases.\n");
}

// Values are 0..4: a section that stores any other byte is corrupt, and its
// value must never reach the callers, which index tables by it.
TEST_F(TablebaseFault, WdlValueBeyondTheScale) {
  // KQvKR split, pieces K Q k r in both lists; side 0 a constant 5, side 1 a
  // constant draw.
  const std::vector<char> bytes = {'\x71', '\xe8', '\x23', '\x5d', 1, 0,      0x66,
                                   0x55,   '\xee', '\xcc', '\x80', 5, '\x80', 2};
  prepare(QUEEN_AGAINST_ROOK, ".rtbw", bytes);
  expectWdlDisabled(QUEEN_AGAINST_ROOK, "info string Corrupted table: KQvKR.rtbw\n");
}

// A valid magic and flags with random headers behind them: nearly all are
// refused, and whatever is accepted must probe inside the file.
TEST_F(TablebaseFault, RandomHeaders) {
  std::mt19937 rng(5);
  const std::vector<Board> positions = positionsLike(QUEEN_AGAINST_ROOK.fen);
  ASSERT_FALSE(positions.empty());
  const std::vector<char> real = readBytes(syzygyDir() + "/KQvKR.rtbw");
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<char> bytes(real.begin(), real.begin() + 4096);
    // Keep the magic, the flags and (on odd trials) the piece headers.
    for (size_t i = trial % 2 ? 12 : 5; i < bytes.size(); ++i) bytes[i] = char(rng());
    prepare(QUEEN_AGAINST_ROOK, ".rtbw", bytes);
    capturedOutput([&] {
      for (const Board& b : positions) {
        ProbeOutcome success = PROBE_FAILED;
        const int wdl = probeWdl(b, success);
        EXPECT_TRUE(success == 0 || (wdl >= -2 && wdl <= 2));
      }
    });
    expectOtherTableWorks();
  }
}

// Real headers over random index tables, size tables and data (or random data
// blocks only): decoding must stay inside its tables and blocks. A corrupt
// block is reported once and disables the table.
TEST_F(TablebaseFault, RandomTablesBehindRealHeaders) {
  for (const Table& table : {QUEEN_AGAINST_ROOK, PAWN_AGAINST_PAWN}) {
    const std::vector<char> real = readBytes(syzygyDir() + "/" + table.name + ".rtbw");
    // Where the real file's first index table and first data block start.
    load(syzygyDir());
    const Board board = parseFen(table.fen);
    ProbeOutcome success = PROBE_FAILED;
    probeWdl(board, success);
    ASSERT_EQ(success, 1);
    const WdlEntry& entry = *lookupTable(materialKeyOf(board, false));
    const TableSection& section = entry.hasPawns ? pawnEntryOf(entry).sections[0] : pieceEntryOf(entry).section;
    const size_t tablesAt = size_t(section.decoder[0]->indexTable - entry.data);
    const size_t dataAt = size_t(section.decoder[0]->data - entry.data);

    const std::vector<Board> positions = positionsLike(table.fen);
    std::mt19937 rng(9);
    for (size_t from : {tablesAt, dataAt}) {
      for (int trial = 0; trial < 3; ++trial) {
        std::vector<char> bytes = real;
        for (size_t i = from; i < bytes.size(); ++i) bytes[i] = char(rng());
        prepare(table, ".rtbw", bytes);
        const std::string output = capturedOutput([&] {
          for (const Board& b : positions)
            for (const Board& c : {b, mirrorBoard(b)}) {
              const int wdl = probeWdl(c, success);
              EXPECT_TRUE(success == 0 || (wdl >= -2 && wdl <= 2));
            }
        });
        EXPECT_TRUE(output == "" || output == "info string Corrupted table: " + std::string(table.name) + ".rtbw\n")
            << output;
        expectOtherTableWorks();
      }
    }
  }
}

// A corrupt DTZ file is reported once and then fails silently; the WDL
// table of the same material keeps working, and the root falls back to it.
TEST_F(TablebaseFault, CorruptDtzFiles) {
  const std::vector<char> real = readBytes(syzygyDir() + "/KQvKR.rtbz");
  std::mt19937 rng(2);
  std::vector<char> noise(real.begin(), real.end());
  for (size_t i = 200; i < noise.size(); ++i) noise[i] = char(rng());
  const std::vector<std::vector<char>> files = {{},
                                                {real.begin(), real.begin() + 3},
                                                {real.begin(), real.begin() + 40},
                                                {real.begin(), real.begin() + 4096},
                                                {real.begin(), real.end() - 17},
                                                noise};
  const Board board = parseFen(QUEEN_AGAINST_ROOK.fen);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    prepare(QUEEN_AGAINST_ROOK, ".rtbz", files[i]);
    ProbeOutcome success = PROBE_FROM_TABLE;
    const std::string first = capturedOutput([&] { probeDtz(board, success); });
    EXPECT_EQ(first, "info string Corrupted table: KQvKR.rtbz\n");
    EXPECT_EQ(success, 0);
    EXPECT_EQ(capturedOutput([&] { probeDtz(board, success); }), "");
    EXPECT_EQ(success, 0);
    EXPECT_EQ(probeWdl(board, success), 2);
    EXPECT_EQ(success, 1);

    MoveList moves = legalMoves(board, WHITE);
    int limit = maxTablebasePieces;
    int32_t value = 0;
    bool hit = false;
    uint64_t hits = 0;
    rankRootMoves(board, moves, nullptr, 0, limit, value, hit, hits);
    EXPECT_TRUE(hit);
    EXPECT_EQ(value, 16000);
    EXPECT_EQ(limit, maxTablebasePieces) << "a won root keeps probing in the search";
    expectOtherTableWorks();
  }
}

// A symmetric pawn table is read as side 0 only; a DTZ section claiming to
// store side 1 is refused rather than searched for the other side forever.
TEST_F(TablebaseFault, SymmetricDtzSectionStoringTheOtherSide) {
  std::vector<char> bytes = readBytes(syzygyDir() + "/KPvKP.rtbz");
  // Piece headers: 4 files of two order bytes and four pieces after the
  // flags, then one byte of padding: the first pairs header is at 30.
  const size_t firstPairsHeader = 5 + 4 * (2 + 4) + 1;
  ASSERT_EQ(bytes[firstPairsHeader] & 0x81, 0) << "section 0 stores side 0 and is not constant";
  bytes[firstPairsHeader] |= 1;
  prepare(PAWN_AGAINST_PAWN, ".rtbz", bytes);
  const Board board = parseFen("8/8/3P1K1p/1k6/8/8/8/8 b - -");  // dtz -3, no promotion near
  ProbeOutcome success = PROBE_FROM_TABLE;
  EXPECT_EQ(capturedOutput([&] { probeDtz(board, success); }), "info string Corrupted table: KPvKP.rtbz\n");
  EXPECT_EQ(success, 0);
  EXPECT_EQ(probeWdl(board, success), -2);
}

}  // namespace

// A flipped bit the checks cannot see makes the WDL table contradict an intact
// DTZ table: the root ranking must then keep every legal move rather than none.
TEST_F(TablebaseTest, ContradictoryTablesNeverEmptyTheRoot) {
  SKIP_WITHOUT_TABLE("KPvK.rtbw");
  const std::vector<char> real = readBytes(syzygyDir() + "/KPvK.rtbw");
  const Board board = parseFen("8/8/8/4k3/8/8/2KP4/8 w - - 0 1");
  const MoveList legal = legalMoves(board, WHITE);
  int contradictions = 0;
  for (size_t at = 1400; at < 1500 && at < real.size(); ++at) {
    ScratchDir dir("flip");
    std::vector<char> bytes = real;
    bytes[at] = char(bytes[at] ^ 1);
    writeBytes(dir.path / "KPvK.rtbw", bytes);
    dir.linkTable("KPvK.rtbz");
    load(dir.str());
    MoveList moves = legal;
    int limit = maxTablebasePieces;
    int32_t value = 0;
    bool hit = false;
    uint64_t hits = 0;
    capturedOutput([&] { rankRootMoves(board, moves, nullptr, 0, limit, value, hit, hits); });
    ASSERT_GT(moves.count, 0) << "byte " << at;
    if (!hit) {
      ++contradictions;
      EXPECT_EQ(moves.count, legal.count) << "byte " << at;
      EXPECT_EQ(value, 0);
    }
  }
  EXPECT_GT(contradictions, 0) << "no flipped bit made the tables disagree; the test no longer shows the fault";
}
