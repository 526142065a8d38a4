/*
 * Checks the static exchange test seeAtLeast, which tells whether a move's exchange wins at least
 * a given threshold. Fixed positions pin its answer at chosen thresholds, then a sweep over the
 * moves of the perft positions checks that the answers are consistent with each other. Each move
 * is tested for the side to move on a board parsed from its FEN.
 */
#include <gtest/gtest.h>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "movegen/see.h"
#include "support/test_support.h"

namespace {

struct SeeCase {
  const char* fen;
  const char* move;
  int threshold;
  bool expected;
  const char* why;
};

// Rows that share a move bracket its exact value: e4d5 passes at 400 and fails at 401, so it is
// worth 400; the losing d1d5 passes at -1050 and fails at -1049.
TEST(See, ExchangeOutcomesAgainstThresholds) {
  const SeeCase cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 400, true, "pawn takes an undefended knight"},
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 401, false, "no more than the knight is won"},
      {"4k3/8/4p3/3p4/8/8/8/3QK3 w - -", "d1d5", 0, false, "queen takes a pawn defended by a pawn"},
      {"4k3/8/8/3p4/8/8/8/3RK3 w - -", "d1d5", 0, true, "rook takes an undefended pawn"},
      {"8/8/3k4/4p3/8/5N2/8/4R1K1 w - -", "f3e5", 0, true, "the king may not recapture into the rook"},
      {"8/8/3k4/4p3/8/5N2/8/6K1 w - -", "f3e5", 0, false, "the king recaptures the lone knight"},
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 0, false, "two rooks each side: the exchange loses the rook"},
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "d2d5", 0, true, "the rook behind is uncovered"},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 0, true, "castling passes at 0"},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", 1, false, "castling fails above 0"},
      {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6", "c5d6", 0, true, "en passant passes at 0"},
      {"4k3/8/8/2Pp4/8/8/8/4K3 w - d6", "c5d6", 1, false, "en passant fails above 0"},
      {"4k3/2p5/8/8/2N5/8/8/4K3 w - -", "c4d6", 0, false, "knight steps onto a square a pawn attacks"},
      {"4k3/2p5/8/8/2N5/8/8/4K3 w - -", "c4d6", -400, true, "a low enough threshold accepts the loss"},
      {"4k3/8/4p3/3p4/8/8/8/3QK3 w - -", "d1d5", -1050, true, "queen for pawn, exactly"},
      {"4k3/8/4p3/3p4/8/8/8/3QK3 w - -", "d1d5", -1049, false, "one more is too much"},
  };
  for (const SeeCase& c : cases) {
    const Board board = parseFen(c.fen);
    const Move move = parseMove(board, c.move).move;
    EXPECT_EQ(seeAtLeast(board, board.sideToMove, move, c.threshold), c.expected) << c.why;
  }
}

TEST(See, KingMoveOntoAnAttackedSquareNeverPasses) {
  // The rook on d3 attacks d1 but not f1, so two quiet king moves differ only in that.
  const Board board = parseFen("4k3/8/8/8/8/3r4/8/4K3 w - -");
  EXPECT_FALSE(seeAtLeast(board, WHITE, parseMove(board, "e1d1").move, 0));
  EXPECT_TRUE(seeAtLeast(board, WHITE, parseMove(board, "e1f1").move, 0));
}

// An exchange that wins at least t also wins at least anything below t; the
// search relies on this to skip tests that an earlier one already answers.
TEST(See, OutcomeIsMonotoneInTheThreshold) {
  int checked = 0;
  for (const std::string& fen : readPerftFens("perft.epd")) {
    const Board board = parseFen(fen);
    MoveList moves;
    allMoves(board, moves, board.sideToMove);
    for (const Move m : moves) {
      // Starts true so that the lowest threshold, which has no predecessor, may give either
      // answer.
      bool previous = true;
      for (int threshold = -2000; threshold <= 2000; threshold += 25) {
        const bool passes = seeAtLeast(board, board.sideToMove, m, threshold);
        // Fails only on a pass that follows a failure at a lower threshold.
        ASSERT_TRUE(previous || !passes) << fen << " " << moveToText(m) << " " << threshold;
        previous = passes;
        ++checked;
      }
    }
  }
  // Guards against a sweep over few or no positions: with 161 thresholds a move, it takes at least
  // 622 moves to get past 100000.
  EXPECT_GT(checked, 100000);
}

}  // namespace
