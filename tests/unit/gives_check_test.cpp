#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/fen.h"
#include "movegen/checks.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

// Both check tests against each other for every generated move, and against
// the position the move leads to for every legal one; then the same one ply on.
void checkAllMoves(const Board& board, int depth, int& checksSeen) {
  const int side = board.sideToMove;
  const MoveList moves = generatedMoves(board);
  CheckInfo info;
  initCheckInfo(info, board);
  for (const Move m : moves) {
    const bool fast = givesCheck(board, info, m);
    ASSERT_EQ(fast, givesCheck(board, m)) << moveToText(m);
    Board child = board;
    if (!tryMove(child, m, side)) continue;
    const bool checked = attackersTo(child, side, child.kingSquare[side ^ 1]) != 0;
    ASSERT_EQ(fast, checked) << moveToText(m);
    checksSeen += checked;
    if (depth > 0) checkAllMoves(child, depth - 1, checksSeen);
  }
}

TEST(GivesCheck, AgreesWithTheResultingPosition) {
  int checksSeen = 0;
  for (const std::string& fen : readPerftFens("perft.epd")) checkAllMoves(parseFen(fen), 1, checksSeen);
  EXPECT_GT(checksSeen, 1000);
}

TEST(GivesCheck, DiscoveriesPromotionsEnPassantAndCastling) {
  struct Case {
    const char* fen;
    const char* move;
    bool check;
  } cases[] = {
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - -", "e4c5", true},     // knight uncovers the rook
      {"4k3/8/8/8/4P3/8/8/4R1K1 w - -", "e4e5", false},    // the pawn stays on the file
      {"7k/8/8/8/8/8/1P6/B5K1 w - -", "b2b4", true},       // double push off the diagonal
      {"7k/8/8/8/8/2R5/1Q6/6K1 w - -", "c3a3", true},      // a rook in front of the queen steps aside
      {"4k3/8/4p3/8/4N3/8/8/4R1K1 w - -", "e4c5", false},  // an enemy pawn still blocks
      {"4k3/8/8/8/8/8/4K3/4R3 w - -", "e2d3", true},       // the king steps aside
      {"8/6P1/8/8/8/8/8/K5k1 w - -", "g7g8q", true},       // down the file the pawn left
      {"8/6P1/8/8/8/8/8/K5k1 w - -", "g7g8n", false},
      {"8/8/8/R2pP2k/8/8/8/K7 w - d6", "e5d6", true},  // en passant clears the rank
      {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", true},
      {"3k4/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true},
      {"1k6/8/8/8/8/8/8/R3K3 w Q -", "e1c1", false},
  };
  for (const Case& c : cases) {
    const Board board = parseFen(c.fen);
    CheckInfo info;
    initCheckInfo(info, board);
    Move move = MOVE_NONE;
    for (const Move m : legalMoves(board, board.sideToMove))
      if (moveToText(m) == c.move) move = m;
    ASSERT_NE(move, MOVE_NONE) << c.fen << " " << c.move;
    EXPECT_EQ(givesCheck(board, info, move), c.check) << c.fen << " " << c.move;
    EXPECT_EQ(givesCheck(board, move), c.check) << c.fen << " " << c.move;
  }
}

}  // namespace
