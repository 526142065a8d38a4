// The search with tablebases: the root keeps only the moves that preserve the
// tablebase result, and the printed score follows the root's tablebase value.
// Below a root the tables do not cover, the search's own probe scores the
// covered endings it reaches, but only where no castling right is left and the
// half-move counter is 0.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/search_support.h"
#include "support/syzygy_support.h"
#include "tablebase/tablebase.h"
#include "uci/command_loop.h"
#include "uci/commands.h"

namespace {

class SearchWithTablebases : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SYZYGY();
    testing::internal::CaptureStdout();
    loadTablebases(syzygyDir());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    for (const char* reset : {"setoption name SyzygyProbeDepth value 1", "setoption name SyzygyProbeLimit value 6",
                              "setoption name Syzygy50MoveRule value true"})
      setOption(reset);
    loadTablebases("");
  }

  // What the setoption line prints.
  static std::string setOption(const std::string& line) {
    UciState& state = engineState();
    readCommandLine(state, line);
    testing::internal::CaptureStdout();
    setoptionCommand(state);
    return testing::internal::GetCapturedStdout();
  }

  static int cpOf(const std::string& result) {
    const size_t cp = result.find(" score cp ");
    EXPECT_NE(cp, std::string::npos) << result;
    return cp == std::string::npos ? 0 : std::stoi(result.substr(cp + 10));
  }

  // The tablebase result for the side to move after move, from the mover's view.
  static int resultAfter(const std::string& fen, const std::string& move) {
    Board board = parseFen(fen);
    makeMove(board, parseMove(board, move).move, board.sideToMove);
    ProbeOutcome success;
    const int wdl = probeWdl(board, success);
    EXPECT_NE(success, 0);
    return -wdl;
  }

  // Checks that the root ranking leaves the root alone, so that any tablebase
  // score comes from the probe inside the search; the score text searched to depth.
  static std::string scoreBelowUncoveredRoot(const std::string& fen, int depth) {
    const Board board = parseFen(fen);
    MoveList moves = legalMoves(board, board.sideToMove);
    const int moveCount = moves.count;
    int probeLimit = maxTablebasePieces;
    int32_t rootValue = 0;
    bool rootHit = false;
    uint64_t hits = 0;
    rankRootMoves(board, moves, nullptr, 0, probeLimit, rootValue, rootHit, hits);
    EXPECT_FALSE(rootHit) << fen;
    EXPECT_EQ(moves.count, moveCount) << fen;
    EXPECT_EQ(probeLimit, maxTablebasePieces) << fen;
    return lastResult(searchLines("position fen " + fen, depth));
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

// The tables rank only the moves a client allows; the score is the best
// allowed move's own result.
TEST_F(SearchWithTablebases, SearchMovesLimitTheRankedMoves) {
  const std::string queenUp = "8/8/8/4k3/8/8/2Q5/K7 w - - 0 1";
  const struct {
    std::string fen;
    std::vector<std::string> allowed;
    const char* bestmove;
    int result;  // of the allowed moves' best: 1 win, 0 draw, -1 loss
    const char* why;
  } cases[] = {
      {queenUp, {"c2e4"}, "c2e4", 0, "the only allowed move hangs the queen: a draw"},
      {queenUp, {"c2e4", "c2c3"}, "c2c3", 1, "of the allowed moves only Qc3 wins"},
      {"r7/8/8/8/8/2k5/8/1R5K w - - 0 1", {"b1b2"}, "b1b2", -1, "Rb2 hangs the rook: a loss"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> output = searchLines("position fen " + c.fen, 6, c.allowed);
    EXPECT_EQ(bestmoveOf(output), c.bestmove) << c.why;
    const std::string result = lastResult(output);
    const size_t at = result.find(" score cp ");
    ASSERT_NE(at, std::string::npos) << result;
    const int cp = std::stoi(result.substr(at + 10));
    // A tablebase win or loss is beyond 12000 either way; a draw is 0.
    EXPECT_TRUE(c.result == 0 ? cp == 0 : c.result * cp > 12000) << c.why << "\n" << result;
  }
}

TEST_F(SearchWithTablebases, SearchMovesNotAllCoveredAreSearchedUnranked) {
  // Only KPvK and KQvK: the rook promotion leads to an ending without a table,
  // so nothing is ranked, and the search still keeps to the allowed moves
  // although the tables would pick the queen promotion.
  SKIP_WITHOUT_TABLE("KQvK.rtbz");
  ScratchDir dir("searchmoves");
  for (const char* file : {"KPvK.rtbw", "KPvK.rtbz", "KQvK.rtbw", "KQvK.rtbz"}) dir.linkTable(file);
  testing::internal::CaptureStdout();
  loadTablebases(dir.str());
  testing::internal::GetCapturedStdout();
  const std::vector<std::string> output =
      searchLines("position fen 8/4P3/8/8/8/8/k7/4K3 w - - 0 1", 6, {"e1d1", "e7e8r"});
  const std::string best = bestmoveOf(output);
  EXPECT_TRUE(best == "e1d1" || best == "e7e8r") << best;
}

// Five-piece roots (no table) with a capture into a covered four-piece ending.
// A probed node at ply p scores TB_WIN_SCORE - p for the side that wins there:
// 16126 units at ply 1, printed as cp 12598 with no root value behind it.
// A cursed win or a blessed loss scores 2 units for the side that would win
// without the fifty-move rule: cp 1. Six-piece roots reach those endings.
TEST_F(SearchWithTablebases, ProbeBelowTheRootScoresCapturesIntoCoveredEndings) {
  const struct {
    const char* fen;
    const char* score;
    const char* why;
  } cases[] = {
      {"8/8/4k3/8/1r1Q4/8/8/2K1N3 w - - 0 1", " score cp 12598 ", "Qxb4 leaves Black lost at ply 1"},
      {"8/8/8/7q/8/1n6/P1k5/K7 w - - 0 1", " score cp -12598 ", "axb3, the only move, leaves Black winning at ply 1"},
      {"k2r4/8/8/8/3Q4/8/8/4K2R w - - 0 1", " score cp 12598 ", "Qxd8+ without castling rights"},
      {"4k2r/8/8/8/8/8/8/1N2K2R w Kk - 0 1", " score cp 12598 ", "Rxh8+ ends both castling rights"},
      {"8/3k1K2/3NP3/6P1/8/8/3p4/8 b - - 0 1", " score cp -1 ", "Kxd6 leaves White a cursed win"},
      {"1n6/K7/3P1k2/1P6/8/p7/8/8 w - - 0 1", " score cp 1 ", "Kxb8 leaves Black a blessed loss"},
  };
  for (const auto& c : cases) {
    const std::string result = scoreBelowUncoveredRoot(c.fen, 6);
    EXPECT_NE(result.find(c.score), std::string::npos) << c.why << "\n" << result;
  }
}

TEST_F(SearchWithTablebases, NoProbeWhileACastlingRightIsLeftOrTheCounterIsNotZero) {
  // Qxd8+ keeps White's castling right, so its ending is not probed; every move
  // of the king or the rook that ends the right then leaves a counter above 0,
  // so no later node of the ending is probed either. Without either condition
  // the search would print a tablebase score (cp 12598 or cp 12596).
  const std::string result = scoreBelowUncoveredRoot("k2r4/8/8/8/3Q4/8/8/4K2R w K - 0 1", 5);
  EXPECT_NE(result.find(" tbhits 0 "), std::string::npos) << result;
  const size_t cp = result.find(" score cp ");
  ASSERT_NE(cp, std::string::npos) << result;
  EXPECT_LT(std::stoi(result.substr(cp + 10)), 12000) << "an evaluation, not a tablebase score\n" << result;
}

// Each Syzygy option on a position where it changes the result; the default
// of each is the case above.
TEST_F(SearchWithTablebases, ProbeOptionsChangeWhatTheSearchProbes) {
  // Probing only with at least 100 plies left: the capture into a lost
  // ending is scored by the evaluation.
  setOption("setoption name SyzygyProbeDepth value 100");
  std::string result = scoreBelowUncoveredRoot("8/8/4k3/8/1r1Q4/8/8/2K1N3 w - - 0 1", 6);
  EXPECT_NE(result.find(" tbhits 0 "), std::string::npos) << result;
  EXPECT_LT(cpOf(result), 12000) << result;
  setOption("setoption name SyzygyProbeDepth value 1");

  // Without the fifty-move rule the blessed loss after Kxb8 is a loss for Black.
  setOption("setoption name Syzygy50MoveRule value false");
  result = scoreBelowUncoveredRoot("1n6/K7/3P1k2/1P6/8/p7/8/8 w - - 0 1", 6);
  EXPECT_NE(result.find(" score cp 12598 "), std::string::npos) << result;
  // And the cursed win Kxd6 leaves White counts as a win: Black no longer takes.
  result = scoreBelowUncoveredRoot("8/3k1K2/3NP3/6P1/8/8/3p4/8 b - - 0 1", 6);
  EXPECT_EQ(result.find(" score cp -1 "), std::string::npos) << result;
  EXPECT_EQ(result.find(" pv d7d6"), std::string::npos) << result;
  setOption("setoption name Syzygy50MoveRule value true");

  // A won four-piece ending with no capture in reach: ranked and scored by
  // the tables up to the default limit, by the evaluation under a limit of 3.
  const std::string fourPieces = "position fen 8/8/4k3/8/8/8/3PK3/7R w - - 0 1";
  EXPECT_GT(cpOf(lastResult(searchLines(fourPieces, 4))), 12500);
  setOption("setoption name SyzygyProbeLimit value 3");
  result = lastResult(searchLines(fourPieces, 4));
  EXPECT_LT(cpOf(result), 12000) << result;
}

TEST_F(SearchWithTablebases, AnEmptySyzygyPathUnloadsTheTables) {
  ASSERT_GT(maxTablebasePieces, 0);
  EXPECT_EQ(setOption("setoption name SyzygyPath value"), "");
  EXPECT_EQ(maxTablebasePieces, 0);
}

}  // namespace
