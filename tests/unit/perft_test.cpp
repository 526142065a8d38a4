/*
 * Checks perft against the node counts kept in perft.epd, against fixed numbers for the start
 * position, and against a plain walk that makes each move. The cases from the file are split at
 * two million nodes between two suites, which can be run apart. The file gives no captures, so the
 * walk supplies them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "support/test_support.h"

namespace {

struct PerftCase {
  std::string fen;
  int depth;
  uint64_t nodes;
};

// The counts of a line start at depth 1: counts[0] is for depth 1, counts[4] for depth 5.
std::vector<PerftCase> perftCases() {
  std::vector<PerftCase> cases;
  for (const PerftLine& line : readPerftLines("perft.epd"))
    for (size_t i = 0; i < line.counts.size(); ++i) cases.push_back({line.fen, int(i) + 1, line.counts[i]});
  return cases;
}

void runPerftCases(uint64_t maxNodes, bool onlyAbove) {
  const std::vector<PerftCase> cases = perftCases();
  // With a short or empty list the loop below would pass without testing anything.
  ASSERT_GT(cases.size(), 300u);
  for (const PerftCase& c : cases) {
    // A count of exactly 2000000 runs in the first suite alone, so no case runs twice.
    if (c.nodes > maxNodes || (onlyAbove && c.nodes <= 2000000)) continue;
    const Board board = parseFen(c.fen);
    uint64_t captures = 0;
    EXPECT_EQ(perft(board, board.sideToMove, c.depth, captures), c.nodes) << c.fen << " depth " << c.depth;
  }
}

TEST(Perft, PublishedCountsUpToTwoMillionNodes) { runPerftCases(2000000, false); }

TEST(DeepPerft, PublishedCountsAboveTwoMillionNodes) { runPerftCases(UINT64_MAX, true); }

TEST(Perft, StartPositionCapturesAtEveryPly) {
  // Indexed by depth, as nodes and captures. Captures add up over all plies: the 1610 at depth 4
  // are the 34 of ply 3 plus 1576 at ply 4.
  const uint64_t expected[][2] = {{1, 0}, {20, 0}, {400, 0}, {8902, 34}, {197281, 1610}};
  for (int depth = 0; depth <= 4; ++depth) {
    uint64_t captures = 0;
    EXPECT_EQ(perft(startPosition, WHITE, depth, captures), expected[depth][0]);
    EXPECT_EQ(captures, expected[depth][1]) << depth;
  }
}

// The plain tree walk, every move made and tested.
uint64_t perftByMaking(const Board& board, int depth, uint64_t& captures) {
  if (depth == 0) return 1;
  uint64_t nodes = 0;
  for (const Move m : legalMoves(board, board.sideToMove)) {
    Board child = board;
    makeMove(child, m, board.sideToMove);
    captures += isCapture(m);
    nodes += perftByMaking(child, depth - 1, captures);
  }
  return nodes;
}

// The published counts leave the captures out: perft counts the last ply
// without making its moves, and must find the captures that making them does.
TEST(Perft, CountsAndCapturesAgreeWithMakingEveryMove) {
  for (const bool chess960 : {false, true})
    for (const std::string& fen : readPerftFens(chess960 ? "perft960.epd" : "perft.epd")) {
      const Board board = parseFen(fen, chess960);
      for (int depth = 1; depth <= 3; ++depth) {
        uint64_t expectedCaptures = 0, captures = 0;
        const uint64_t expected = perftByMaking(board, depth, expectedCaptures);
        EXPECT_EQ(perft(board, board.sideToMove, depth, captures), expected) << fen << " depth " << depth;
        EXPECT_EQ(captures, expectedCaptures) << fen << " depth " << depth;
      }
    }
}

TEST(Perft, MatedAndStalematedSidesCountNothing) {
  uint64_t captures = 0;
  // A side without a legal move gives 0 nodes at these depths; only depth 0 counts the position
  // itself.
  EXPECT_EQ(perft(parseFen("N4Q1k/8/8/8/4B3/1p3K2/7p/8 b - -"), BLACK, 3, captures), 0u);
  EXPECT_EQ(perft(parseFen("7k/5Q2/6K1/8/8/8/8/8 b - -"), BLACK, 2, captures), 0u);
  EXPECT_EQ(captures, 0u);
}

}  // namespace
