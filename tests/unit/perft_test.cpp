#include <gtest/gtest.h>

#include <sstream>

#include "board/fen.h"
#include "movegen/perft.h"
#include "support/test_support.h"

namespace {

struct PerftCase {
  std::string fen;
  int depth;
  uint64_t nodes;
};

std::vector<PerftCase> perftCases() {
  std::vector<PerftCase> cases;
  for (const std::string& line : readDataLines("perft.epd")) {
    const size_t cut = line.find(" ;");
    std::istringstream counts(line.substr(cut));
    std::string token;
    while (counts >> token) {
      PerftCase c{line.substr(0, cut), std::stoi(token.substr(2)), 0};
      counts >> c.nodes;
      cases.push_back(c);
    }
  }
  return cases;
}

void runPerftCases(uint64_t maxNodes, bool onlyAbove) {
  const std::vector<PerftCase> cases = perftCases();
  ASSERT_GT(cases.size(), 300u);
  for (const PerftCase& c : cases) {
    if (c.nodes > maxNodes || (onlyAbove && c.nodes <= 2000000)) continue;
    const Board board = parseFen(c.fen);
    uint64_t captures = 0;
    EXPECT_EQ(perft(board, board.sideToMove, c.depth, captures), c.nodes) << c.fen << " depth " << c.depth;
  }
}

TEST(Perft, PublishedCountsUpToTwoMillionNodes) { runPerftCases(2000000, false); }

TEST(DeepPerft, PublishedCountsAboveTwoMillionNodes) { runPerftCases(UINT64_MAX, true); }

TEST(Perft, StartPositionCapturesAtEveryPly) {
  const uint64_t expected[][2] = {{1, 0}, {20, 0}, {400, 0}, {8902, 34}, {197281, 1610}};
  for (int depth = 0; depth <= 4; ++depth) {
    uint64_t captures = 0;
    EXPECT_EQ(perft(startPosition, WHITE, depth, captures), expected[depth][0]);
    EXPECT_EQ(captures, expected[depth][1]) << depth;
  }
}

TEST(Perft, MatedAndStalematedSidesCountNothing) {
  uint64_t captures = 0;
  EXPECT_EQ(perft(parseFen("N4Q1k/8/8/8/4B3/1p3K2/7p/8 b - -"), BLACK, 3, captures), 0u);
  EXPECT_EQ(perft(parseFen("7k/5Q2/6K1/8/8/8/8/8 b - -"), BLACK, 2, captures), 0u);
  EXPECT_EQ(captures, 0u);
}

}  // namespace
