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
#include "support/uci_lines.h"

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
        if (isResultLine(line)) depths.insert(field(line, "depth"));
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

// The first move of an info line's pv, or "".
std::string firstPvMove(const std::string& line) {
  const size_t at = line.find(" pv ");
  return at == std::string::npos ? "" : line.substr(at + 4, line.find(' ', at + 4) - at - 4);
}

// A MultiPV analysis stopped while an iteration runs ends with its three
// lines once more: lines 1 to 3, three different moves, line 1 the bestmove.
TEST_P(Protocol, MultiPvLinesAtStopAreConsistent) {
  sendLine(engine, "setoption name MultiPV value 3");
  for (int ms : {300, 1300}) {
    SCOPED_TRACE(std::to_string(ms) + " ms");
    sendLine(engine, "ucinewgame");
    sendLine(engine, "position startpos moves e2e4");
    sendLine(engine, "go infinite");
    std::vector<std::string> lines;
    EXPECT_FALSE(readUntil(engine, "bestmove", lines, ms));
    sendLine(engine, "stop");
    for (const std::string& line : untilBestmove()) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    std::set<std::string> moves;
    for (int i = 0; i < 3; ++i) {
      const std::string& line = lines[lines.size() - 4 + size_t(i)];
      EXPECT_EQ(field(line, "multipv"), i + 1) << line;
      moves.insert(firstPvMove(line));
    }
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_EQ(lines.back().rfind("bestmove " + firstPvMove(lines[lines.size() - 4]), 0), 0u) << lines.back();
  }
  sendLine(engine, "setoption name MultiPV value 1");
}

// Lines sent during a search are carried out in order once it ends: each go
// gets its bestmove in the position set before it, each perft its own count,
// while isready is answered at once.
TEST_P(Protocol, LinesSentDuringASearchRunInOrderAfterIt) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  const char* const script[] = {
      "position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1",
      "go depth 4",
      "perft 1",
      "position startpos moves e2e4",
      "go perft 2",
      "position fen 8/8/8/8/8/8/8/K6k w - - 0 1",
      "go depth 2",
      "perft 2",
  };
  for (const char* line : script) sendLine(engine, line);
  sendLine(engine, "isready");
  std::vector<std::string> lines;
  ASSERT_TRUE(readUntil(engine, "readyok", lines, 5000));
  for (const std::string& l : lines) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  sendLine(engine, "stop");
  lines = untilBestmove();  // the analysis of the initial position
  std::vector<std::string> bestmoves, totals;
  lines.clear();
  ASSERT_TRUE(readUntil(engine, "bestmove", lines));
  bestmoves.push_back(lines.back());
  lines.clear();
  ASSERT_TRUE(readUntil(engine, "Nodes searched: ", lines));
  totals.push_back(lines.back());
  lines.clear();
  ASSERT_TRUE(readUntil(engine, "bestmove", lines));
  bestmoves.push_back(lines.back());
  EXPECT_EQ(bestmoves[0].rfind("bestmove b1b7", 0) == 0 || bestmoves[0].rfind("bestmove a2a7", 0) == 0, true)
      << bestmoves[0];
  EXPECT_EQ(totals[0], "Nodes searched: 600");
  EXPECT_NE(bestmoves[1].find("bestmove a1"), std::string::npos) << bestmoves[1];
  // Both console perfts report on standard error: depth 1 of the mate position, depth 2 of the last.
  const std::string errors = readErrors(engine);
  const size_t first = errors.find("Nodes: 31\n"), second = errors.find("Nodes: 9\n");
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_NE(second, std::string::npos) << errors;
  EXPECT_LT(first, second);
  EXPECT_TRUE(silentFor(engine, 300));
}

// Lines before the end of the input run in order too: a search among them
// ends at once, a perft counts to its end.
TEST_P(Protocol, LinesQueuedBeforeTheEndOfInput) {
  const EngineRun run = runEngine(GetParam(),
                                  "go infinite\nposition startpos moves e2e4\ngo perft 3\ngo depth 30\n"
                                  "position startpos\ngo perft 2\n");
  EXPECT_EQ(run.status, 0);
  const size_t divided = run.out.find("Nodes searched: 13160\n"), last = run.out.find("Nodes searched: 400\n");
  ASSERT_NE(divided, std::string::npos) << run.out;
  ASSERT_NE(last, std::string::npos) << run.out;
  const size_t firstBestmove = run.out.find("bestmove "), secondBestmove = run.out.find("bestmove ", firstBestmove + 1);
  EXPECT_LT(firstBestmove, divided);
  EXPECT_LT(divided, secondBestmove);
  EXPECT_LT(secondBestmove, last);
}

TEST_P(Protocol, BenchRefusalsAndAnIsreadyDuringADeepBench) {
  const EngineRun refused =
      runEngine(GetParam(), "bench 0\nbench 65\nbench 1 2\nbench 99999999999\nbench x\nbench -3\nisready\n");
  std::string expected = KORVANE_BANNER "\n";
  for (int i = 0; i < 6; ++i) expected += "info string bench needs a depth from 1 to 64\n";
  EXPECT_EQ(refused.out, expected + "readyok\n");
  EXPECT_EQ(refused.err, "");

  sendLine(engine, "setoption name MultiPV value 2");
  sendLine(engine, "bench 40");
  sendLine(engine, "isready");
  std::vector<std::string> lines;
  ASSERT_TRUE(readUntil(engine, "readyok", lines, 5000));
  sendLine(engine, "position startpos moves d2d4");  // waits for the bench
  sendLine(engine, "stop");
  sendLine(engine, "isready");  // answered after the bench and its lines
  lines.clear();
  ASSERT_TRUE(readUntil(engine, "readyok", lines, 5000));
  const std::string report = readErrors(engine);
  EXPECT_NE(report.find("\nBench : "), std::string::npos) << report;
  // The bench kept MultiPV 2 and the limits of no go: the queued position searched with both.
  sendLine(engine, "go depth 3");
  lines = untilBestmove();
  bool secondLine = false;
  for (const std::string& l : lines) secondLine |= l.find(" multipv 2 ") != std::string::npos;
  EXPECT_TRUE(secondLine);
  // Black's move: the queued position was set after the bench.
  ASSERT_GT(lines.back().size(), 11u);
  EXPECT_TRUE(lines.back()[10] == '7' || lines.back()[10] == '8') << lines.back();
}

INSTANTIATE_TEST_SUITE_P(Programs, Protocol, ::testing::ValuesIn(enginePrograms()));

}  // namespace
