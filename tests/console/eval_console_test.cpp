// The eval command through the built programs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

class EvalConsole : public ::testing::TestWithParam<std::string> {};

// A missing file gives an empty string, which the caller has to rule out: an empty golden text
// would match any output.
std::string readWholeFile(const std::string& name) {
  std::ifstream in(testDataPath(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_P(EvalConsole, StartPositionBreakdown) {
  const std::string golden = readWholeFile("eval_startpos.txt");
  ASSERT_FALSE(golden.empty());
  // Twice: the command leaves nothing behind that changes the next table.
  const EngineRun run = runEngine(
      GetParam(),
      "setoption name Use NNUE value false\neval\nposition startpos moves e2e4\neval\nposition startpos\neval\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, KORVANE_BANNER "\n");
  // Three tables are expected. A length above two golden texts keeps the first and last slices
  // from overlapping, so they check different tables.
  ASSERT_GT(run.err.size(), 2 * golden.size());
  EXPECT_EQ(run.err.substr(0, golden.size()), golden);
  EXPECT_EQ(run.err.substr(run.err.size() - golden.size()), golden);
  // The slice right after the first table belongs to the position after e2e4, which must not
  // repeat the golden text.
  EXPECT_NE(run.err.substr(golden.size(), golden.size()), golden);
}

// A lone rook and a lone pawn against a bare king, both with Black to move: neither a table nor a
// message may appear.
TEST_P(EvalConsole, SettledBySpecialEndgamePrintsNothing) {
  const EngineRun run = runEngine(GetParam(),
                                  "setoption name Use NNUE value false\n"
                                  "position fen 8/8/8/8/8/8/1R6/K6k w - -\neval\n"
                                  "position fen 8/8/8/8/8/k7/4P3/4K3 b - -\neval\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, KORVANE_BANNER "\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(EvalConsole, WideCellsPushTheRowRight) {
  // Black is a queen and a rook up: -2057 and -2203 units need five characters.
  const EngineRun run =
      runEngine(GetParam(), "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NB1KBNR w Kkq -\neval\n");
  std::istringstream lines(run.err);
  std::string line;
  // Guards against a report without the row, in which case the comparison in the loop would never
  // run and the test would pass.
  bool material = false;
  while (std::getline(lines, line))
    if (line.rfind("    Material", 0) == 0) {
      material = true;
      EXPECT_EQ(line, "    Material      |    --     --    |    --     --    |   -1607   -1721");
    }
  EXPECT_TRUE(material) << run.err;
}

// Runs the tests above once for each program path.
INSTANTIATE_TEST_SUITE_P(Programs, EvalConsole, ::testing::ValuesIn(enginePrograms()));

}  // namespace
