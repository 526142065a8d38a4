// The search with tablebases: the root keeps only the moves that preserve the
// tablebase result, and the printed score follows the root's tablebase value.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/search_support.h"
#include "support/syzygy_support.h"
#include "tablebase/tablebase.h"

namespace {

class SearchWithTablebases : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SYZYGY();
    testing::internal::CaptureStdout();
    loadTablebases(syzygyDir());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override { loadTablebases(""); }

  // The tablebase result for the side to move after move, from the mover's view.
  static int resultAfter(const std::string& fen, const std::string& move) {
    Board board = parseFen(fen);
    makeMove(board, parseMove(board, move).move, board.sideToMove);
    int success;
    const int wdl = probeWdl(board, success);
    EXPECT_NE(success, 0);
    return -wdl;
  }
};

TEST_F(SearchWithTablebases, WonRootPlaysAWinningMoveAndReportsTheWin) {
  const std::string fen = "8/8/3k4/8/8/3K4/3P4/8 w - - 0 1";
  const std::vector<std::string> output = searchLines("position fen " + fen, 8);
  EXPECT_EQ(resultAfter(fen, bestmoveOf(output)), 2) << bestmoveOf(output);
  // tbRootValue 16000: cp = (16000 + score / 10) * 100 / 128, far above any evaluation.
  const std::string result = lastResult(output);
  const size_t cp = result.find(" score cp ");
  ASSERT_NE(cp, std::string::npos) << result;
  EXPECT_GT(std::stoi(result.substr(cp + 10)), 12500) << result;
  EXPECT_EQ(result.find(" tbhits 0 "), std::string::npos) << result;
}

TEST_F(SearchWithTablebases, DrawnRootKeepsOnlyDrawingMovesAndScoresZero) {
  // King and pawn against king and knight: drawn with White to move.
  const std::string fen = "2K5/8/8/8/6P1/8/2n5/1k6 w - - 0 1";
  const std::vector<std::string> output = searchLines("position fen " + fen, 8);
  EXPECT_EQ(resultAfter(fen, bestmoveOf(output)), 0) << bestmoveOf(output);
  EXPECT_NE(lastResult(output).find(" score cp 0 "), std::string::npos) << lastResult(output);
}

TEST_F(SearchWithTablebases, LostRootStillPlaysALegalMove) {
  const std::string fen = "8/1K6/4q3/8/8/6p1/8/2k5 w - - 0 1";
  const std::vector<std::string> output = searchLines("position fen " + fen, 6);
  const Board board = parseFen(fen);
  const MoveList legal = legalMoves(board, WHITE);
  EXPECT_NE(std::find(legal.begin(), legal.end(), parseMove(board, bestmoveOf(output)).move), legal.end());
}

}  // namespace
