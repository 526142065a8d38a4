#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> texts(const MoveList& list) {
  std::vector<std::string> result;
  for (const Move m : list) result.push_back(moveToText(m));
  return result;
}

bool contains(const MoveList& list, Move move) { return std::find(list.begin(), list.end(), move) != list.end(); }

TEST(MoveGen, StartPositionOrder) {
  const std::vector<std::string> expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "b2b3", "c2c3",
                                             "d2d3", "e2e3", "f2f3", "g2g3", "h2h3", "a2a4", "b2b4",
                                             "c2c4", "d2d4", "e2e4", "f2f4", "g2g4", "h2h4"};
  EXPECT_EQ(texts(legalMoves(startPosition, WHITE)), expected);
}

TEST(MoveGen, CapturePromotionsComeFirstThenQuietPromotions) {
  const Board board = parseFen("3r3k/4P3/8/8/8/8/8/K7 w - -");
  const std::vector<std::string> moves = texts(legalMoves(board, WHITE));
  const std::vector<std::string> head(moves.begin(), moves.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{"e7d8q", "e7d8n", "e7d8r", "e7d8b"}));
  auto quiet = std::find(moves.begin(), moves.end(), "e7e8q");
  ASSERT_NE(quiet, moves.end());
  EXPECT_EQ(std::vector<std::string>(quiet, quiet + 4), (std::vector<std::string>{"e7e8q", "e7e8n", "e7e8r", "e7e8b"}));
  EXPECT_EQ(legalMoves(board, WHITE)[0], makeMoveCode(52, 59, 15));
}

TEST(MoveGen, EnPassantFromTheHigherFileFirst) {
  Board board = parseFen("4k3/3p4/8/2P1P3/8/8/8/4K3 b - -");
  makeMove(board, parseMove(board, "d7d5").move, BLACK);
  MoveList list;
  pawnCaptures(board, list, WHITE, board.occupancy[BLACK], true);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"e5d6", "c5d6"}));
  EXPECT_EQ(moveKind(list[0]), KIND_EN_PASSANT);
}

TEST(MoveGen, PinnedEnPassantIsGeneratedThenRejected) {
  const Board board = parseFen("8/8/8/KPp4r/8/8/8/4k3 w - c6");
  MoveList list;
  pawnCaptures(board, list, WHITE, board.occupancy[BLACK], true);
  ASSERT_EQ(texts(list), std::vector<std::string>{"b5c6"});
  EXPECT_FALSE(contains(legalMoves(board, WHITE), list[0]));
}

TEST(MoveGen, CastlingThroughAndIntoAttackedSquares) {
  // f1 attacked: not generated. Only g1 attacked: generated, then rejected by tryMove.
  const Board throughF1 = parseFen("4kr2/8/8/8/8/8/8/4K2R w K -");
  MoveList a;
  quietMoves(throughF1, a, WHITE);
  EXPECT_FALSE(contains(a, CASTLE_WHITE_KINGSIDE));
  const Board intoG1 = parseFen("4k1r1/8/8/8/8/8/8/4K2R w K -");
  MoveList b;
  quietMoves(intoG1, b, WHITE);
  EXPECT_TRUE(contains(b, CASTLE_WHITE_KINGSIDE));
  Board copy = intoG1;
  EXPECT_FALSE(tryMove(copy, CASTLE_WHITE_KINGSIDE, WHITE));
  // Queen side needs b1 empty but b1 may be attacked.
  const Board queenSide = parseFen("1r2k3/8/8/8/8/8/8/R3K3 w Q -");
  EXPECT_TRUE(contains(legalMoves(queenSide, WHITE), CASTLE_WHITE_QUEENSIDE));
}

TEST(MoveGen, EvasionsByCheckKind) {
  // Double check: king moves only.
  const Board doubleCheck = parseFen("4k3/8/8/8/8/5n2/8/r3K2R w - -");
  MoveList a;
  evasions(doubleCheck, a, WHITE);
  for (const Move m : a) EXPECT_EQ(moveFrom(m), 4) << moveToText(m);
  // Knight check: no interposition, only captures of the knight, pawn pushes and king moves.
  const Board knightCheck = parseFen("4k3/8/8/8/8/3n4/1R6/4K3 w - -");
  MoveList b;
  evasions(knightCheck, b, WHITE);
  for (const Move m : b) EXPECT_TRUE(moveFrom(m) == 4 || moveTo(m) == 19) << moveToText(m);
  // Slider check: interpositions are produced and legality keeps only blocks.
  const Board rookCheck = parseFen("4r1k1/8/8/8/8/8/3B4/4K3 w - -");
  EXPECT_TRUE(contains(legalMoves(rookCheck, WHITE), parseMove(rookCheck, "d2e3").move));
  EXPECT_FALSE(contains(legalMoves(rookCheck, WHITE), parseMove(rookCheck, "d2c3").move));
}

TEST(MoveGen, CapturesWithoutPromotionsOmitTheLastRank) {
  const Board board = parseFen("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  MoveList with, without;
  pawnCaptures(board, with, WHITE, board.occupancy[BLACK], true);
  pawnCaptures(board, without, WHITE, board.occupancy[BLACK], false);
  EXPECT_EQ(with.count, 4);
  EXPECT_EQ(without.count, 0);
}

TEST(MoveGen, CheckmateAndStalemateHaveNoLegalMoves) {
  EXPECT_TRUE(legalMoves(parseFen("N4Q1k/8/8/8/4B3/1p3K2/7p/8 b - -"), BLACK).empty());
  EXPECT_TRUE(legalMoves(parseFen("7k/5Q2/6K1/8/8/8/8/8 b - -"), BLACK).empty());
}

// Every one of the 65,536 move codes: produced by the generator exactly when
// isPseudoLegal says so, over the positions of a few small trees.
void checkPseudoLegality(const Board& board, int depth) {
  MoveList generated;
  const int side = board.sideToMove;
  if (inCheck(board, side))
    evasions(board, generated, side);
  else
    allMoves(board, generated, side);
  MoveList all;
  allMoves(board, all, side);
  bool inList[65536] = {};
  for (const Move m : generated) inList[m] = true;
  for (int code = 1; code < 65536; ++code) {
    const Move m = Move(code);
    if (isPseudoLegal(board, m) == inList[code]) continue;
    // In check a generated non-evasion is never legal: both readings reject it.
    if (!inList[code] && std::find(all.begin(), all.end(), m) != all.end()) {
      Board copy = board;
      ASSERT_FALSE(tryMove(copy, m, side)) << moveToText(m);
      continue;
    }
    FAIL() << moveToText(m) << " kind " << moveKind(m) << " generated " << inList[code];
  }
  if (depth == 0) return;
  for (const Move m : legalMoves(board, side)) {
    Board copy = board;
    makeMove(copy, m, side);
    checkPseudoLegality(copy, depth - 1);
  }
}

// Out of check, the shortcut legality test gives tryMove's answer and board
// for every generated move, over the positions of a few small trees.
void checkOutOfCheckLegality(const Board& board, int depth) {
  const int side = board.sideToMove;
  MoveList moves;
  if (inCheck(board, side)) {
    evasions(board, moves, side);
  } else {
    allMoves(board, moves, side);
    for (const Move m : moves) {
      Board full = board, shortcut = board;
      ASSERT_EQ(tryMoveOutOfCheck(shortcut, m, side), tryMove(full, m, side))
          << boardToFen(board) << " " << moveToText(m);
      ASSERT_EQ(std::memcmp(&full, &shortcut, sizeof(Board)), 0) << moveToText(m);
    }
  }
  if (depth == 0) return;
  for (const Move m : moves) {
    Board copy = board;
    if (tryMove(copy, m, side)) checkOutOfCheckLegality(copy, depth - 1);
  }
}

TEST(MoveGen, OutOfCheckLegalityMatchesTryMove) {
  // Pins on every line, en passant that uncovers a rook or bishop, castling
  // through and into attacks, and king moves along a slider's line.
  for (const char* fen :
       {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3", "K6k/8/8/3pP3/8/8/8/7b w - d6"})
    checkOutOfCheckLegality(parseFen(fen), 3);
}

TEST(MoveGen, PseudoLegalityMatchesTheGenerators) {
  for (const char* fen :
       {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"})
    checkPseudoLegality(parseFen(fen), 2);
}

// The runs name every move's mover, cover the generated moves in order and
// leave out nothing: the picker scores by them instead of looking movers up.
TEST(MoveGen, MoverRunsNameEveryMover) {
  auto check = [](const Board& board) {
    const int us = board.sideToMove;
    for (const bool quiet : {true, false}) {
      MoveList list, plain;
      list.push(MOVE_NONE);  // runs count from wherever the generator starts
      MoverRuns runs;
      if (quiet) {
        quietMoves(board, list, us, &runs);
        quietMoves(board, plain, us);
      } else {
        pieceCaptures(board, list, us, board.occupancy[us ^ 1], &runs);
        pieceCaptures(board, plain, us, board.occupancy[us ^ 1]);
      }
      ASSERT_EQ(runs.count, quiet ? 7 : 4);
      ASSERT_EQ(runs.runs[runs.count - 1].end, list.count);
      ASSERT_EQ(list.count, plain.count + 1);
      int begin = 1;
      for (int r = 0; r < runs.count; ++r) {
        ASSERT_GE(runs.runs[r].end, begin);
        for (int i = begin; i < runs.runs[r].end; ++i) {
          ASSERT_EQ(list[i], plain[i - 1]);
          ASSERT_EQ(pieceTypeOn(board, us, moveFrom(list[i])), runs.runs[r].type) << moveToText(list[i]);
        }
        begin = runs.runs[r].end;
      }
    }
  };
  for (const std::string& fen : readPerftFens("perft.epd")) {
    const Board board = parseFen(fen);
    check(board);
    for (const Move m : legalMoves(board, board.sideToMove)) {
      Board child = board;
      makeMove(child, m, board.sideToMove);
      check(child);
    }
  }
}

}  // namespace
