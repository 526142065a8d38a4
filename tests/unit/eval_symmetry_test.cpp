// Mirroring a position top to bottom with colours and side to move swapped
// negates its evaluation.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "unit/eval_helpers.h"

namespace {

std::vector<std::string> symmetryFens() {
  std::vector<std::string> fens;
  for (const std::string& fen : readPerftFens("perft.epd")) fens.push_back(fen);
  for (const std::string& line : readDataLines("eval_positions.fen")) fens.push_back(line);
  return fens;
}

TEST(EvalSymmetry, MirroredPositionNegatesTheScore) {
  const std::vector<std::string> fens = symmetryFens();
  ASSERT_GT(fens.size(), 400u);
  int settled = 0, nonZero = 0;
  for (const std::string& fen : fens) {
    const Board board = parseFen(fen);
    ASSERT_TRUE(fenError(fen).empty()) << fen << ": " << fenError(fen);
    const Board mirrored = mirrorBoard(board);
    EvalWorkspace ws;
    EvalTrace trace;
    bool special = false;
    const int score = evaluateRecorded(ws, board, trace, special);
    EXPECT_EQ(evaluate(ws, mirrored), -score) << fen << " mirrored " << boardToFen(mirrored);
    settled += special;
    nonZero += score != 0;
  }
  // The data reach the special endgames as well as the general evaluation.
  EXPECT_GT(settled, 10);
  EXPECT_GT(nonZero, 350);
}

}  // namespace
