// Probes against the published values of tests/data/tb-probes*.epd, and the
// probing rules those files do not reach.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "board/fen.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"
#include "tablebase/tablebase.h"
#include "tablebase/wdl_probe.h"

namespace {

struct ProbeVector {
  std::string fen;
  int wdlTable;
  int wdl;
  int dtz;
};

// The 4-piece vectors, and the 5-piece ones when their tables are present.
std::vector<ProbeVector> probeVectors() {
  std::vector<ProbeVector> vectors;
  std::vector<std::string> files = {"tb-probes.epd"};
  if (syzygyTableExists("KRPvKR.rtbw") && syzygyTableExists("KPPvKP.rtbw")) files.push_back("tb-probes-5.epd");
  for (const std::string& file : files)
    for (const std::string& line : readDataLines(file)) {
      const size_t cut = line.find(" wdl_table ");
      ProbeVector v{line.substr(0, cut), 9, 9, 9};
      std::string fields = line.substr(cut);
      for (char& c : fields)
        if (c == ';') c = ' ';
      std::istringstream in(fields);
      std::string name;
      int value;
      while (in >> name >> value) (name == "wdl_table" ? v.wdlTable : name == "wdl" ? v.wdl : v.dtz) = value;
      vectors.push_back(v);
    }
  return vectors;
}

struct Probed {
  int raw;
  ProbeOutcome rawSuccess;
  int wdl;
  ProbeOutcome wdlSuccess;
  int dtz;
  ProbeOutcome dtzSuccess;
};

Probed probeAll(const Board& board) {
  Probed p{};
  p.rawSuccess = PROBE_FROM_TABLE;
  p.raw = readWdlValue(board, p.rawSuccess);
  p.wdl = probeWdl(board, p.wdlSuccess);
  p.dtz = probeDtz(board, p.dtzSuccess);
  return p;
}

class TablebaseProbe : public TablebaseTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SYZYGY();
    load(syzygyDir());
  }
};

// Raw table value, WDL and DTZ of every vector, and of its colour-reversed
// mirror (the same table read from the other orientation).
TEST_F(TablebaseProbe, MatchesPublishedValues) {
  const std::vector<ProbeVector> vectors = probeVectors();
  ASSERT_GE(vectors.size(), 1699u);
  for (const ProbeVector& v : vectors) {
    const Board board = parseFen(v.fen);
    for (const Board& b : {board, mirrorBoard(board)}) {
      const Probed p = probeAll(b);
      ASSERT_TRUE(p.rawSuccess && p.wdlSuccess && p.dtzSuccess) << boardToFen(b);
      EXPECT_EQ(p.raw, v.wdlTable) << boardToFen(b);
      EXPECT_EQ(p.wdl, v.wdl) << boardToFen(b);
      EXPECT_EQ(p.dtz, v.dtz) << boardToFen(b);
    }
  }
}

TEST_F(TablebaseProbe, SuccessCodes) {
  ProbeOutcome success = ProbeOutcome(7);
  EXPECT_EQ(readWdlValue(parseFen("8/8/8/3k4/8/8/8/K7 w - -"), success), 0);
  EXPECT_EQ(success, 7) << "bare kings touch no table";

  struct Case {
    const char* fen;
    int wdl, success;
    const char* table;
  };
  const Case cases[] = {
      {"8/4r3/8/K7/4R3/8/8/5k2 w - -", 2, 2, "KRvKR"},   // Rxe7 wins outright
      {"8/8/8/5Ppk/8/8/8/K7 w - g6", 0, 2, "KPvKP"},     // only fxg6 e.p. saves the draw
      {"8/8/8/8/8/1K2B3/b6k/8 w - -", 0, 1, "KBvKB"},    // from the table
      {"8/8/8/8/1pP5/6K1/1k6/8 b - c3", 2, 2, "KPvKP"},  // bxc3 e.p. wins, the table says draw
      {"8/8/1p6/pP6/K7/8/k7/8 w - a6", 2, 2, "KPPvKP"},  // e.p. is the only legal move
  };
  for (const Case& c : cases) {
    if (!syzygyTableExists(std::string(c.table) + ".rtbw")) continue;
    const int wdl = probeWdl(parseFen(c.fen), success);
    EXPECT_EQ(wdl, c.wdl) << c.fen;
    EXPECT_EQ(success, c.success) << c.fen;
  }
}

// In check, with en passant losing and the table saying draw: the table's
// draw already proves a legal move besides en passant (a checkmate would be
// stored as a loss), so the draw stands. Not examining the quiet evasions
// would report this position as lost.
TEST_F(TablebaseProbe, EnPassantInCheckKeepsTheTableDraw) {
  SKIP_WITHOUT_TABLE("KPPvKP.rtbw");
  const Board board = parseFen("8/8/8/Pp6/k1K5/1p6/8/8 w - b6");
  ProbeOutcome success = PROBE_FROM_TABLE;
  ASSERT_EQ(readWdlValue(board, success), 0);
  Board afterEnPassant = board;
  makeMove(afterEnPassant, parseMove(board, "a5b6").move, WHITE);
  EXPECT_EQ(probeWdl(afterEnPassant, success), 2) << "en passant loses";
  EXPECT_EQ(probeWdl(board, success), 0);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(probeDtz(board, success), 0);
}

// Where the DTZ file stores only the other side to move, a quiet mate in one
// is found by the one-ply search: the mated child has DTZ -1, so the mating
// side gets 1 - (-1) = 2. The probe files leave these positions out because
// their generator special-cases the mate and answers 1; the root ranking
// gives the mating move its own value 1.
TEST_F(TablebaseProbe, QuietMateInOneThroughTheOtherSidesTable) {
  for (const char* fen : {"8/8/5R2/3n4/8/7K/8/7k w - -",      // Rf1#, KRvKN
                          "5B2/8/8/8/8/1B6/8/K1k5 w - -",     // KBBvK
                          "7k/5K2/8/6N1/5B2/8/8/8 w - -",     // KBNvK
                          "8/8/8/5r2/2k5/K7/1Q6/8 b - -"}) {  // ...Ra5#, KQvKR
    const Board board = parseFen(fen);
    ProbeOutcome success = PROBE_FAILED;
    EXPECT_EQ(probeDtz(board, success), 2) << fen;
    EXPECT_NE(success, 0) << fen;
    EXPECT_EQ(probeDtz(mirrorBoard(board), success), 2) << fen;
  }
}

// Many threads mapping the same fresh tables at once: each table is mapped
// once under the lock and every thread reads the published values.
TEST_F(TablebaseProbe, ConcurrentFirstProbes) {
  std::vector<std::pair<Board, int>> positions;
  for (const ProbeVector& v : probeVectors()) positions.emplace_back(parseFen(v.fen), v.wdl);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < positions.size(); ++i) {
        const auto& [board, wdl] = positions[(i + t * 97) % positions.size()];
        ProbeOutcome success = PROBE_FAILED;
        if (probeWdl(board, success) != wdl || success == 0) ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
