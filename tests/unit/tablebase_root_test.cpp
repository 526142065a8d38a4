// Ranking the root moves by the tablebases.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/syzygy_support.h"
#include "support/test_support.h"
#include "tablebase/root_ranking.h"
#include "tablebase/tablebase.h"

namespace {

struct Ranked {
  MoveList moves;
  int probeLimit;
  int32_t value = 0;
  bool hit = false;
  uint64_t hits = 5;
};

Ranked rank(const Board& board, const std::vector<uint64_t>& history = {}) {
  Ranked r;
  r.moves = legalMoves(board, board.sideToMove);
  r.probeLimit = maxTablebasePieces;
  rankRootMoves(board, r.moves, history.data(), int(history.size()), r.probeLimit, r.value, r.hit, r.hits);
  return r;
}

Board withClock(const char* fen, int fiftyMoveCounter) {
  Board board = parseFen(fen);
  board.fiftyMoveCounter = uint8_t(fiftyMoveCounter);
  return board;
}

int childWdl(const Board& board, Move move) {
  Board child = board;
  makeMove(child, move, board.sideToMove);
  ProbeOutcome success = PROBE_FAILED;
  const int wdl = -probeWdl(child, success);
  EXPECT_NE(success, 0);
  return wdl;
}

// Distance to zeroing after a winning move, from the mover's side: 1 for a
// zeroing move, else one more than the opponent's distance.
int winningDistance(const Board& board, Move move) {
  Board child = board;
  makeMove(child, move, board.sideToMove);
  if (child.fiftyMoveCounter == 0) return 1;
  ProbeOutcome success = PROBE_FAILED;
  return 1 - probeDtz(child, success);
}

bool contains(const MoveList& list, Move m) { return std::find(list.begin(), list.end(), m) != list.end(); }

// A game history whose last position occurred before.
std::vector<uint64_t> repeatingHistory() { return {11, 22, 33, 22}; }

class TablebaseRoot : public TablebaseTest {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SYZYGY();
    load(syzygyDir());
  }
};

TEST(TablebaseRootValue, Arithmetic) {
  struct Case {
    int dtz, fifty, value;
  };
  const Case cases[] = {{20, 0, 16000},   {90, 10, 16000},   {90, 30, 51},   {100, 50, 32}, {101, 0, 2},
                        {-30, 0, -16000}, {-40, 60, -16000}, {-50, 60, -57}, {-101, 0, -2}, {0, 90, 0}};
  for (const Case& c : cases) EXPECT_EQ(tbRootValueOfDtz(c.dtz, c.fifty), c.value) << c.dtz << " " << c.fifty;
}

TEST_F(TablebaseRoot, WonRootKeepsTheWinningMoves) {
  const Board board = parseFen("8/8/8/3k4/8/8/8/KQ6 w - -");  // Qe4+ hangs the queen
  const MoveList legal = legalMoves(board, WHITE);
  const Ranked r = rank(board);
  EXPECT_TRUE(r.hit);
  EXPECT_EQ(r.value, 16000);
  EXPECT_EQ(r.probeLimit, 0);
  EXPECT_EQ(r.hits, 5u + uint64_t(legal.count));
  for (const Move m : legal) EXPECT_EQ(contains(r.moves, m), childWdl(board, m) == 2) << moveToText(m);
  EXPECT_FALSE(contains(r.moves, parseMove(board, "b1e4").move));
  // Kept moves stay in generated order.
  EXPECT_TRUE(std::is_sorted(r.moves.begin(), r.moves.end(), [&](Move a, Move b) {
    return std::find(legal.begin(), legal.end(), a) < std::find(legal.begin(), legal.end(), b);
  }));
}

// After a repetition only the quickest wins stay; otherwise every win the
// fifty-move rule allows.
TEST_F(TablebaseRoot, RepetitionKeepsOnlyTheQuickestWins) {
  const Board board = parseFen("8/8/8/3k4/8/8/8/KQ6 w - -");
  const Ranked wide = rank(board);
  const Ranked narrow = rank(board, repeatingHistory());
  int best = 1000;
  for (const Move m : wide.moves) best = std::min(best, winningDistance(board, m));
  ASSERT_LT(narrow.moves.count, wide.moves.count);
  for (const Move m : narrow.moves) EXPECT_EQ(winningDistance(board, m), best) << moveToText(m);
  EXPECT_EQ(rank(board, {22, 22}).moves.count, wide.moves.count) << "two keys are no repetition";

  // With 95 plies on the clock only wins within 4 plies keep the result.
  const Board late = withClock("8/8/8/3k4/8/8/8/KQ6 w - -", 95);
  const Ranked r = rank(late);
  EXPECT_LT(r.value, 16000);
  for (const Move m : r.moves) EXPECT_LE(winningDistance(late, m), std::max(best, 4)) << moveToText(m);
}

// Mate in one where the DTZ file stores the other side: the mating move gets
// 1, below the 2 the one-ply search gives the root, and is kept alone after a
// repetition.
TEST_F(TablebaseRoot, MatingMoveIsTheQuickest) {
  const Board board = parseFen("8/8/5R2/3n4/8/7K/8/7k w - -");
  ProbeOutcome success = PROBE_FAILED;
  ASSERT_EQ(probeDtz(board, success), 2);
  const Ranked r = rank(board, repeatingHistory());
  ASSERT_EQ(r.moves.count, 1);
  EXPECT_EQ(moveToText(r.moves[0]), "f6f1");
  EXPECT_EQ(r.value, 16000);
  EXPECT_GT(rank(board).moves.count, 1);
}

TEST_F(TablebaseRoot, DrawnRootKeepsTheDrawingMoves) {
  const Board board = parseFen("8/8/2r5/3k4/8/8/8/KR6 w - -");  // Rc1 hangs the rook
  const Ranked r = rank(board);
  EXPECT_TRUE(r.hit);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.probeLimit, 0);
  const MoveList legal = legalMoves(board, WHITE);
  for (const Move m : legal) EXPECT_EQ(contains(r.moves, m), childWdl(board, m) == 0) << moveToText(m);
  EXPECT_FALSE(contains(r.moves, parseMove(board, "b1c1").move));
}

// The longest resistance of a lost root, by the DTZ after each kept move.
void expectOnlyLongestResistance(const Board& board, const MoveList& kept) {
  int longest = 0;
  for (const Move m : legalMoves(board, board.sideToMove)) {
    Board child = board;
    makeMove(child, m, board.sideToMove);
    ProbeOutcome success = PROBE_FAILED;
    longest = std::max(longest, probeDtz(child, success));
  }
  ASSERT_GT(kept.count, 0);
  for (const Move m : kept) {
    Board child = board;
    makeMove(child, m, board.sideToMove);
    ProbeOutcome success = PROBE_FAILED;
    EXPECT_EQ(probeDtz(child, success), longest) << moveToText(m);
  }
}

// A lost root keeps every move unless the fifty-move rule could save the
// longest resistance (f - 2 * best >= 100).
TEST_F(TablebaseRoot, LostRoot) {
  const char* shortLoss = "8/8/2kb4/8/8/7Q/8/7K b - -";  // dtz -22
  const Ranked early = rank(withClock(shortLoss, 0));
  EXPECT_TRUE(early.hit);
  EXPECT_EQ(early.value, -16000);
  EXPECT_EQ(early.probeLimit, 0);
  EXPECT_EQ(early.moves.count, legalMoves(parseFen(shortLoss), BLACK).count);

  const Board late = withClock(shortLoss, 60);
  const Ranked r = rank(late);
  EXPECT_EQ(r.value, -16000);
  EXPECT_LT(r.moves.count, early.moves.count);
  expectOnlyLongestResistance(late, r.moves);

  const Board longLoss = withClock("3B4/K7/8/k3N3/8/8/8/8 b - -", 60);  // dtz -53
  const Ranked l = rank(longLoss);
  EXPECT_EQ(l.value, -((-53 + 200 - 60) * 128 / 200));
  expectOnlyLongestResistance(longLoss, l.moves);
}

TEST_F(TablebaseRoot, WonRootUnderTheClock) {
  const char* fen = "8/1K6/1b6/8/8/4n3/2k5/8 b - -";  // dtz 52
  EXPECT_EQ(rank(withClock(fen, 48)).value, 16000);
  EXPECT_EQ(rank(withClock(fen, 60)).value, (200 - 52 - 60) * 128 / 200);
}

TEST_F(TablebaseRoot, TooManyPiecesChangesNothing) {
  const Board board = parseFen("8/8/2rp4/3k4/8/5P2/8/KR6 w - -");
  ASSERT_GT(6, maxTablebasePieces);
  const Ranked r = rank(board);
  EXPECT_FALSE(r.hit);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.hits, 5u);
  EXPECT_EQ(r.probeLimit, maxTablebasePieces);
  EXPECT_EQ(r.moves.count, legalMoves(board, WHITE).count);
}

// Without DTZ files the root is ranked by win/draw/loss; a won root keeps
// probing inside the search, a drawn one stops.
TEST_F(TablebaseRoot, WithoutDtzFilesRanksByWdl) {
  ScratchDir dir("root");
  for (const char* file : {"KQvK.rtbw", "KRvK.rtbw", "KRvKR.rtbw"}) dir.linkTable(file);
  load(dir.str());

  const Board won = parseFen("8/8/8/3k4/8/8/8/KQ6 w - -");
  const Ranked w = rank(won);
  EXPECT_TRUE(w.hit);
  EXPECT_EQ(w.value, 16000);
  EXPECT_EQ(w.probeLimit, maxTablebasePieces);
  for (const Move m : legalMoves(won, WHITE)) EXPECT_EQ(contains(w.moves, m), childWdl(won, m) == 2);

  const Ranked d = rank(parseFen("8/8/2r5/3k4/8/8/8/KR6 w - -"));
  EXPECT_TRUE(d.hit);
  EXPECT_EQ(d.value, 0);
  EXPECT_EQ(d.probeLimit, 0);
  EXPECT_FALSE(contains(d.moves, parseMove(parseFen("8/8/2r5/3k4/8/8/8/KR6 w - -"), "b1c1").move));
}

}  // namespace
