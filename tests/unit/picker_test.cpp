/*
 * Checks the order in which the move picker hands out moves, and the history values that feed and
 * follow that order. The fixture drains a picker into a list of move texts, which the tests
 * compare with the expected order for small positions. The generator of quiet checks is compared
 * with a slow restatement of its rule over many positions. The last tests cover the bounds of
 * history values, the updates after a best move, and a picker that passes over quiet moves without
 * check, run beside one that returns them all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board/attacks.h"
#include "board/fen.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/move_picker.h"
#include "support/test_support.h"

namespace {

// Each test gets thread data of its own, so killers and history set in one test do not reach
// another.
struct PickerFixture : ::testing::Test {
  std::unique_ptr<SearchThreadData> td = newThreadData();

  // The default ply of 3 ties this to the tests: a killer must be put in killers[3] to be seen
  // here.
  std::vector<std::string> pickAll(const Board& board, int depth, Move ttMove, int ply = 3) {
    MoveSelector picker;
    SearchStackEntry* entry = &td->searchStack[ply];
    initPicker(picker, board, board.sideToMove, depth, *td, entry, ttMove, false);
    advanceStage(picker);
    std::vector<std::string> order;
    for (Move m = nextMove(picker); m != MOVE_NONE; m = nextMove(picker)) {
      order.push_back(moveToText(m));
      // The table move is returned with the stage still on it, and the caller then moves the
      // picker on to the remaining stages.
      if (m == ttMove && picker.stage == STAGE_TT_MOVE) advanceStage(picker);
    }
    return order;
  }

  // Unlike pickAll, this needs no advanceStage between the setup and the first nextMove.
  std::vector<std::string> pickQuiescence(const Board& board, int depth) {
    MoveSelector picker;
    initQuiescencePicker(picker, board, board.sideToMove, depth, *td);
    std::vector<std::string> order;
    for (Move m = nextMove(picker); m != MOVE_NONE; m = nextMove(picker)) order.push_back(moveToText(m));
    return order;
  }
};

// A move that is missing gets order.size(), so it compares as later than every move present.
size_t indexOf(const std::vector<std::string>& order, const std::string& move) {
  return size_t(std::find(order.begin(), order.end(), move) - order.begin());
}

TEST_F(PickerFixture, TableMoveFirstAndNeverAgain) {
  const Board board = parseFen("4k3/8/2n5/3p4/4P3/2N5/8/4K3 w - -");
  MoveList all;
  nodeMoves(board, all, WHITE, false);
  // A capture and a non-capture as the table move: each comes first, once,
  // and every other move of the node still comes once.
  for (const char* tt : {"c3d5", "c3b5"}) {
    const std::vector<std::string> order = pickAll(board, 5, parseMove(board, tt).move);
    EXPECT_EQ(order[0], tt);
    EXPECT_EQ(std::count(order.begin(), order.end(), tt), 1) << tt;
    EXPECT_EQ(order.size(), size_t(all.count)) << tt;
    for (const Move m : all) EXPECT_EQ(std::count(order.begin(), order.end(), moveToText(m)), 1) << tt;
  }
  // With the knight's capture taken out as the table move, the pawn's capture of the same pawn
  // leads the rest.
  EXPECT_EQ(pickAll(board, 5, parseMove(board, "c3d5").move)[1], "e4d5");
}

TEST_F(PickerFixture, LosingCapturesComeAfterEveryQuietMove) {
  const Board board = parseFen("4k3/8/4p3/3p4/8/8/8/3QK3 w - -");
  const std::vector<std::string> order = pickAll(board, 5, MOVE_NONE);
  // Qxd5 wins a pawn but loses the queen to exd5, so it must be the very last move.
  EXPECT_EQ(order.back(), "d1d5");
}

TEST_F(PickerFixture, CapturesOfEqualVictimsByAttacker) {
  // Pawn, knight and queen can all take the rook on d5.
  const Board board = parseFen("4k3/8/4N3/3r4/2P5/8/8/3QK3 w - -");
  const std::vector<std::string> order = pickAll(board, 1, MOVE_NONE);
  EXPECT_LT(indexOf(order, "c4d5"), indexOf(order, "e6d8"));
  EXPECT_LT(indexOf(order, "c4d5"), indexOf(order, "d1d5"));
  EXPECT_EQ(order[0], "c4d5");
}

TEST_F(PickerFixture, KillerLeadsTheQuietMovesBehindQueenPromotions) {
  const Board board = parseFen("4k3/1P6/8/8/8/8/8/R3K3 w Q -");
  // Ra7 is a quiet move without check, so only the killer slot can bring it up to second place.
  td->killers[3][0] = parseMove(board, "a1a7").move;
  const std::vector<std::string> order = pickAll(board, 5, MOVE_NONE);
  EXPECT_EQ(order[0], "b7b8q");
  EXPECT_EQ(order[1], "a1a7");
}

TEST_F(PickerFixture, QuiescenceStagesByPly) {
  const Board board = parseFen("4k3/1P6/8/3p1N2/4P3/8/8/4K3 w - -");
  // Depth 0 adds the knight's two quiet checks behind the capture and the queen promotion; depth
  // -1 leaves them out. Neither list holds an underpromotion.
  const std::vector<std::string> first = pickQuiescence(board, 0);
  EXPECT_EQ(first, (std::vector<std::string>{"e4d5", "b7b8q", "f5d6", "f5g7"}));
  const std::vector<std::string> deeper = pickQuiescence(board, -1);
  EXPECT_EQ(deeper, (std::vector<std::string>{"e4d5", "b7b8q"}));
}

TEST(QuietChecks, DirectAndDiscoveredChecks) {
  // The bishop behind the knight uncovers a check whatever the knight does.
  const Board board = parseFen("7k/8/8/8/8/2N5/1B6/K2R4 w - -");
  MoveList checks;
  quietChecks(board, checks, WHITE);
  std::vector<std::string> texts;
  for (const Move m : checks) texts.push_back(moveToText(m));
  // Na4 checks only through the bishop on b2, while Rd8 and Rh1 attack the king on h8 directly.
  // Rd2 does neither.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "c3a4"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "d1d8"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "d1h1"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "d1d2"), texts.end());
}

// The quiet checks by the rule itself: pawn pushes and piece moves after which
// the moved piece attacks the king; every move of a knight, bishop or rook
// whose departure uncovers a check by another own slider; knights and bishops
// only from squares of the king's colour.
std::vector<Move> quietChecksByRule(const Board& board) {
  const int us = board.sideToMove, king = board.kingSquare[us ^ 1];
  const Bitboard kingColour = (LIGHT_SQUARES & squareBit(king)) ? LIGHT_SQUARES : DARK_SQUARES;
  MoveList quiets;
  quietMoves(board, quiets, us);
  std::vector<Move> result;
  for (const Move m : quiets) {
    const int from = moveFrom(m), to = moveTo(m), type = pieceTypeOn(board, us, from);
    if (type == KING || isCastling(m) || isPromotion(m)) continue;
    // A knight changes colour with each move and a bishop never does, so both can check directly
    // only when they start on the king's colour. What this line drops is therefore only discovered
    // checks from the other colour.
    if ((type == KNIGHT || type == BISHOP) && !(kingColour & squareBit(from))) continue;
    Board child = board;
    makeMove(child, m, us);
    const Bitboard checkers = attackersTo(child, us, king);
    // With the moving piece lifted off the board, any attacker found must have stood behind it,
    // since the king cannot already be in check with us to move. Pawn pushes that only uncover a
    // check are left out.
    Board lifted = board;
    lifted.occupancy[us] ^= squareBit(from);
    lifted.pieces[us][type] ^= squareBit(from);
    const bool uncovers = type != PAWN && type != QUEEN && attackersTo(lifted, us, king) != 0;
    if ((checkers & squareBit(to)) || uncovers) result.push_back(m);
  }
  std::sort(result.begin(), result.end());
  return result;
}

void compareQuietChecks(const Board& board, int depth) {
  MoveList checks;
  quietChecks(board, checks, board.sideToMove);
  // The generator and the rule list moves in different orders, so both are sorted. Comparing whole
  // vectors also catches a move produced twice.
  std::vector<Move> produced(checks.begin(), checks.end());
  std::sort(produced.begin(), produced.end());
  ASSERT_EQ(produced, quietChecksByRule(board));
  if (depth == 0) return;
  for (const Move m : legalMoves(board, board.sideToMove)) {
    Board child = board;
    makeMove(child, m, board.sideToMove);
    // Positions with the side to move in check are not compared, nor is anything below them.
    if (!inCheck(child, child.sideToMove)) compareQuietChecks(child, depth - 1);
  }
}

TEST(QuietChecks, MatchTheRuleOverManyPositions) {
  for (const std::string& fen : readPerftFens("perft.epd")) compareQuietChecks(parseFen(fen), 1);
}

TEST(History, RewardsAndPenaltiesStayBounded) {
  int32_t value = 0;
  rewardHistory(value, historyBonus(1));
  EXPECT_EQ(value, 4);
  value = 0;
  rewardHistory(value, historyBonus(18));
  EXPECT_EQ(value, 412);
  // The same reward that took the value from 0 to 412 now adds only 34: the steps shrink near the
  // bound of 448 tested below.
  rewardHistory(value, historyBonus(18));
  EXPECT_EQ(value, 446);
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    const int bonus = historyBonus(1 + int(random() % 18));
    if (random() & 1)
      rewardHistory(value, bonus);
    else
      penaliseHistory(value, bonus);
    ASSERT_GE(value, -448);
    ASSERT_LE(value, 448);
  }
}

TEST_F(PickerFixture, UpdatesRewardTheBestAndPenaliseTheMovesTriedBefore) {
  const Board board = parseFen("4k3/8/8/8/8/8/8/R3K3 w Q -");
  SearchStackEntry* entry = &td->searchStack[3];
  ContinuationTable& counter = td->counterMoveHistory[ROOK][10];
  entry->counterMoveTable = &counter;
  entry->followUpTable = nullptr;
  // Depth 19 must run first. It expects the tables to stay at 0, which they would not be once
  // depth 5 had written its bonus.
  for (const int depth : {19, 5}) {
    MoveSelector picker;
    initPicker(picker, board, WHITE, depth, *td, entry, MOVE_NONE, false);
    advanceStage(picker);
    const Move first = nextMove(picker), second = nextMove(picker);
    // The second move is reported as best, so the first, already picked, takes the penalty of the
    // same size.
    updateQuietHistory(picker, second);
    const int expected = depth > 18 ? 0 : historyBonus(depth);
    EXPECT_EQ(td->history[WHITE][pieceTypeOn(board, WHITE, moveFrom(second))][moveTo(second)], expected);
    EXPECT_EQ(td->history[WHITE][pieceTypeOn(board, WHITE, moveFrom(first))][moveTo(first)], -expected);
    EXPECT_EQ(counter[pieceTypeOn(board, WHITE, moveFrom(second))][moveTo(second)], expected);
  }
}

// Passing over the quiet moves that give no check must leave everything else
// as it was: the other moves in the same order, and the same moves counted as
// picked, in the same places, for the history updates. Equal history values
// make many ties, which the order of the picks decides.
TEST_F(PickerFixture, PassingOverQuietMovesWithoutCheckKeepsTheRest) {
  std::mt19937 random(11);
  auto compare = [&](const Board& board) {
    const int side = board.sideToMove;
    const bool checked = inCheck(board, side);
    CheckInfo info;
    initCheckInfo(info, board);
    SearchStackEntry* entry = &td->searchStack[3];
    MoveSelector full, passing;
    initPicker(full, board, side, 6, *td, entry, MOVE_NONE, checked);
    initPicker(passing, board, side, 6, *td, entry, MOVE_NONE, checked);
    advanceStage(full);
    advanceStage(passing);
    // The picker keeps a pointer to info, which must describe this same board and outlive the
    // picking.
    passing.passQuietsWithoutCheck = &info;
    std::vector<Move> expected, returned;
    for (Move m = nextMove(full); m != MOVE_NONE; m = nextMove(full))
      if (isCapture(m) || isPromotion(m) || givesCheck(board, m)) expected.push_back(m);
    for (Move m = nextMove(passing); m != MOVE_NONE; m = nextMove(passing)) returned.push_back(m);
    ASSERT_EQ(returned, expected) << boardToFen(board);
    ASSERT_EQ(passing.pickedCount, full.pickedCount) << boardToFen(board);
    // The picked moves fill the front of scoredMoves, so both pickers must agree there entry by
    // entry, including the quiet moves that one of them never returned.
    for (int i = 0; i < full.pickedCount; ++i) ASSERT_EQ(passing.scoredMoves[i], full.scoredMoves[i]) << i;
  };
  for (const std::string& fen : readPerftFens("perft.epd")) {
    const Board board = parseFen(fen);
    for (const Move m : legalMoves(board, board.sideToMove)) {
      Board child = board;
      makeMove(child, m, board.sideToMove);
      // Half the positions with cleared history, half with a few scattered values.
      const bool scattered = random() % 2;
      // Scattered values are one of -200, -100, 0, 100 and 200, few enough that ties stay common.
      for (auto& pieces : td->history)
        for (auto& squares : pieces)
          for (auto& value : squares) value = scattered ? int(random() % 5) * 100 - 200 : 0;
      compare(child);
    }
  }
}

}  // namespace
