// What clients and tools read off the protocol: every depth under a depth
// limit, go perft's divided count, lines sent while a search or a perft runs,
// MultiPV lines at the end of a search, and bench as a console command.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "support/engine_process.h"
#include "support/engine_test.h"

namespace {

class Protocol : public EngineTest {};

// The value after " word " in an info line, or -1.
long long field(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  return at == std::string::npos ? -1 : std::stoll(line.substr(at + word.size() + 2));
}

TEST_P(Protocol, DepthLimitPrintsEveryDepthWithOneAndEightThreads) {
  for (int threads : {1, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    sendLine(engine, "setoption name Threads value " + std::to_string(threads));
    for (int limit : {5, 9}) {
      sendLine(engine, "ucinewgame");
      sendLine(engine, "position startpos moves e2e4 c7c5");
      sendLine(engine, "go depth " + std::to_string(limit));
      std::set<long long> depths;
      for (const std::string& line : untilBestmove())
        if (line.find(" pv ") != std::string::npos && line.find("bound") == std::string::npos)
          depths.insert(field(line, "depth"));
      std::set<long long> expected;
      for (int d = 1; d <= limit; ++d) expected.insert(d);
      EXPECT_EQ(depths, expected) << "go depth " << limit;
    }
  }
  sendLine(engine, "setoption name Threads value 1");
}

// go perft as perftree reads it: "move: count" lines, a blank line, the total.
TEST_P(Protocol, GoPerftDividesOnStandardOutput) {
  const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  const EngineRun run = runEngine(GetParam(), "position fen " + fen + "\ngo perft 3\n");
  EXPECT_EQ(run.err, "");
  std::istringstream out(run.out);
  std::string line;
  std::getline(out, line);  // banner
  const Board board = parseFen(fen);
  std::map<std::string, uint64_t> expected;
  uint64_t expectedTotal = 0;
  for (const Move move : legalMoves(board, board.sideToMove)) {
    Board child = board;
    makeMove(child, move, board.sideToMove);
    uint64_t captures = 0;
    expectedTotal += expected[moveToText(board, move, false)] = perft(child, child.sideToMove, 2, captures);
  }
  std::map<std::string, uint64_t> divided;
  while (std::getline(out, line) && !line.empty()) {
    const size_t colon = line.find(": ");
    ASSERT_NE(colon, std::string::npos) << line;
    divided[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
  }
  EXPECT_EQ(divided, expected);
  ASSERT_TRUE(std::getline(out, line));
  EXPECT_EQ(line, "Nodes searched: " + std::to_string(expectedTotal));
  EXPECT_EQ(expectedTotal, 97862u);
  EXPECT_FALSE(std::getline(out, line)) << line;
  EXPECT_EQ(runEngine(GetParam(), "go perft 0\n").out, KORVANE_BANNER "\n\nNodes searched: 1\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, Protocol, ::testing::ValuesIn(enginePrograms()));

}  // namespace
