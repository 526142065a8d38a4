/*
 * Checks the legality shortcuts, which decide from a node's pins and checkers, against making each
 * move with tryMove, over small game trees from the perft positions. checkTree visits the nodes,
 * checkNode compares the answers and a shared Tally counts the cases met, so the test also fails
 * if the trees stop reaching them. A separate table pins the line geometry.
 */
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/fen.h"
#include "movegen/legality.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

struct Tally {
  int pinnedLegal = 0, pinnedIllegal = 0, evasions = 0, kingIllegal = 0;
};

// Every generated move of board whose legality the node's pins and checkers
// decide, against the same move made and tested.
void checkNode(const Board& board, Tally& tally) {
  const int us = board.sideToMove;
  NodeLegality node;
  initNodeLegality(node, board, us);
  ASSERT_EQ(node.checkers, attackersTo(board, us ^ 1, board.kingSquare[us])) << toFen(board, true);
  // allMoves is used even in check, so moves that leave the check standing are compared too.
  MoveList moves;
  allMoves(board, moves, us);
  for (const Move m : moves) {
    // En passant removes a pawn that is not on the destination square, and castling moves two
    // pieces, so neither fits the single-piece tests below.
    if (isEnPassant(m) || isCastling(m)) continue;
    Board made = board;
    const bool legal = tryMove(made, m, us);
    const int from = moveFrom(m);
    if (from == node.king) {
      ASSERT_EQ(kingStepSafe(board, us, moveTo(m)), legal) << toFen(board, true) << " " << moveToText(m);
      tally.kingIllegal += !legal;
      continue;
    }
    ASSERT_EQ(pieceMoveLegal(node, m), legal) << toFen(board, true) << " " << moveToText(m);
    if (node.pinned & squareBit(from)) ++(legal ? tally.pinnedLegal : tally.pinnedIllegal);
    // King moves have already left the loop, so this counts just captures of the checker and
    // blocks.
    tally.evasions += node.checkers && legal;
  }
}

void checkTree(const Board& board, int depth, Tally& tally) {
  checkNode(board, tally);
  if (depth == 0) return;
  for (const Move m : legalMoves(board, board.sideToMove)) {
    Board child = board;
    makeMove(child, m, board.sideToMove);
    checkTree(child, depth - 1, tally);
  }
}

TEST(Legality, PinsAndCheckersDecideMovesAsMakingThemDoes) {
  Tally tally;
  for (const bool chess960 : {false, true})
    for (const std::string& fen : readPerftFens(chess960 ? "perft960.epd" : "perft.epd"))
      checkTree(parseFen(fen, chess960), 2, tally);
  // The trees hold every case many times over.
  EXPECT_GT(tally.pinnedLegal, 1000);
  EXPECT_GT(tally.pinnedIllegal, 1000);
  EXPECT_GT(tally.evasions, 1000);
  EXPECT_GT(tally.kingIllegal, 1000);
}

TEST(Legality, LinesAndTheSquaresBetween) {
  // The squares between exclude both ends, while the line includes them and runs to the board's
  // edges: d1-f1 gives e1 alone (0x10) but the whole first rank (0xFF).
  struct Case {
    int a, b;
    Bitboard between, line;
  } cases[] = {
      {0, 63, 0x0040201008040200ULL, 0x8040201008040201ULL},  // a1-h8
      {4, 60, 0x0010101010101000ULL, 0x1010101010101010ULL},  // e1-e8
      {3, 5, 0x10ULL, 0xFFULL},                               // d1-f1
      {9, 0, 0, 0x8040201008040201ULL},                       // neighbours: nothing between
      {0, 17, 0, 0},                                          // a knight's step: no line
      {7, 56, 0x0002040810204000ULL, 0x0102040810204080ULL},  // h1-a8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(squaresBetween(c.a, c.b), c.between) << c.a << " " << c.b;
    EXPECT_EQ(squaresBetween(c.b, c.a), c.between) << c.a << " " << c.b;
    EXPECT_EQ(lineThrough(c.a, c.b), c.line) << c.a << " " << c.b;
    EXPECT_EQ(lineThrough(c.b, c.a), c.line) << c.a << " " << c.b;
  }
  EXPECT_EQ(squaresBetween(12, 12), 0u);
  EXPECT_EQ(lineThrough(12, 12), 0u);
}

}  // namespace
