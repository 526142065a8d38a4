#include <gtest/gtest.h>

#include <sstream>

#include "board/fen.h"
#include "search/helper_handover.h"
#include "search/lines_from_table.h"
#include "search/node_shared.h"
#include "search/reductions.h"
#include "search/search.h"
#include "search/search_output.h"
#include "search/stop_signals.h"
#include "search/tt.h"
#include "support/search_support.h"
#include "support/test_support.h"
#include "uci/commands.h"

namespace {

TEST(Search, FindsMatesAndPrintsThemInMoves) {
  struct Case {
    const char* position;
    int depth;
    const char* score;
    const char* bestmove;
  } cases[] = {
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4, " score mate 1 ", "bestmove a1a8"},
      {"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 6, " score mate 2 ", ""},
      {"position fen 8/6k1/8/8/8/8/8/RR4K1 w - - 0 1", 8, " score mate 3 ", ""},
      {"position fen 7k/8/8/8/8/8/R7/1R4K1 b - - 0 1", 7, " score mate -3 ", ""},
      // A mate on the hundredth reversible half-move still mates; a mate that
      // needs more moves than the fifty-move rule leaves is a draw.
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 99 80", 4, " score mate 1 ", "bestmove a1a8"},
      {"position fen 7k/8/6K1/8/8/8/8/5Q2 w - - 99 1", 6, " score mate 1 ", "bestmove f1f8"},
      {"position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 98 1", 6, " score cp 0 ", ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> output = searchLines(c.position, c.depth);
    ASSERT_FALSE(output.empty());
    EXPECT_NE(lastResult(output).find(c.score), std::string::npos) << c.position << "\n" << lastResult(output);
    EXPECT_EQ(output.back().rfind(std::string("bestmove ") + (*c.bestmove ? c.bestmove + 9 : ""), 0), 0u)
        << output.back();
  }
}

TEST(Search, NoLegalMoveGivesItsScoreAndBestmoveNone) {
  const struct {
    const char* position;
    const char* info;
  } cases[] = {
      {"position fen N4Q1k/8/8/8/4B3/1p3K2/7p/8 b - - 0 1", "info depth 0 score mate 0"},
      {"position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"},
      {"position fen 7k/8/6Q1/8/8/8/8/K7 b - - 0 1", "info depth 0 score cp 0"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> output = searchLines(c.position, 5);
    EXPECT_EQ(output, (std::vector<std::string>{c.info, "bestmove (none)"})) << c.position;
  }
}

TEST(Search, RepetitionOfTheGameHistoryIsADraw) {
  // Black, a queen down, can go back to a position that occurred twice: a draw.
  const std::vector<std::string> output =
      searchLines("position fen 7k/8/8/8/8/8/8/2Q4K w - - 0 1 moves c1c2 h8g8 c2c1 g8h8 c1c2 h8g8 c2c1", 6);
  EXPECT_NE(lastResult(output).find(" score cp 0 "), std::string::npos) << lastResult(output);
  EXPECT_EQ(output.back().rfind("bestmove g8h8", 0), 0u) << output.back();
}

// A trebuchet: the kings attack each other's pawn and whoever moves loses
// his. With only pawns left the side to move may not pass (null move): a
// pass would hand the zugzwang to the other side and score the position as
// holding (about 0); searched, it is lost (a queen against none).
TEST(Search, NoNullMoveWithOnlyPawnsInZugzwang) {
  for (const char* position :
       {"position fen 8/8/8/3Kp3/4Pk2/8/8/8 w - - 0 1", "position fen 8/8/8/3Kp3/4Pk2/8/8/8 b - - 0 1"}) {
    const std::string result = lastResult(searchLines(position, 12));
    const size_t at = result.find(" score cp ");
    ASSERT_NE(at, std::string::npos) << position << "\n" << result;
    EXPECT_LT(std::stoi(result.substr(at + 10)), -500) << position << "\n" << result;
  }
}

TEST(Search, CountersStayAtTheirLimitsAfterALongReversibleLine) {
  // A queen up, but 256 reversible moves after a clock of 65279: a fifty-move
  // draw, with both counters held at their limits rather than wrapped.
  std::string line = "position fen 8/8/8/4k3/8/8/8/KQ4N1 w - - 65279 65200 moves";
  for (int i = 0; i < 64; ++i) line += " g1f3 e5e6 f3g1 e6e5";
  const std::vector<std::string> output = searchLines(line, 6);
  EXPECT_NE(lastResult(output).find(" score cp 0 "), std::string::npos) << lastResult(output);
  const std::string fen = toFen(engineState().position);
  EXPECT_EQ(fen.substr(fen.size() - 12), " 65279 65279") << fen;
}

TEST(Search, PositionStackRepetitionRules) {
  auto td = newThreadData();
  Board board = parseFen("4k3/8/8/8/8/8/8/R3K3 w - - 20 40");
  const uint64_t key = board.zobristKey;
  struct Case {
    std::vector<uint64_t> keys;
    int rootIndex;
    bool repetition;
  } cases[] = {
      {{1, 2, 3}, 2, false},         {{key, 2, 3, 4}, 3, false},  // once in the game history: not yet a draw
      {{key, 2, key, 4}, 3, true},                                // twice in the game history
      {{1, 2, 3, key, 5}, 2, true},                               // once on the search path
      {{key, 2, 3, 4, 5}, 1, false},                              // the node itself is at the root
  };
  for (const Case& c : cases) {
    std::copy(c.keys.begin(), c.keys.end(), td->historyKeys);
    td->historyCount = int(c.keys.size());
    td->historyRootIndex = c.rootIndex;
    EXPECT_EQ(isRepetition(*td, board), c.repetition);
  }
  // Keys from before the last capture or pawn move are never compared.
  board.fiftyMoveCounter = 2;
  const std::vector<uint64_t> old = {key, 2, key, 4, 5};
  std::copy(old.begin(), old.end(), td->historyKeys);
  td->historyCount = 5;
  td->historyRootIndex = 4;
  EXPECT_FALSE(isRepetition(*td, board));
}

TEST(Search, MultiPvLinesStopAtTheNumberOfMoves) {
  const std::vector<std::string> output = [] {
    ScopedSetting<int32_t> lines(multiPV, 3);
    return searchLines("position fen 7k/8/8/8/8/8/P4q2/7K w - - 0 1", 3);
  }();
  int line1 = 0, line2 = 0, line3 = 0;
  for (const std::string& l : output) {
    line1 += l.find(" multipv 1 ") != std::string::npos;
    line2 += l.find(" multipv 2 ") != std::string::npos;
    line3 += l.find(" multipv 3 ") != std::string::npos;
  }
  EXPECT_GT(line1, 0);
  EXPECT_GT(line2, 0);
  EXPECT_EQ(line3, 0);  // a2a3 and a2a4 are the only legal moves
  const std::vector<std::string> single = searchLines("position startpos", 3);
  for (const std::string& l : single) EXPECT_EQ(l.find("multipv"), std::string::npos);
}

TEST(Search, FourThreadsEndWithOneBestmove) {
  setThreadCount(4);
  const std::vector<std::string> output = searchLines("position startpos moves e2e4 e7e5", 8);
  setThreadCount(1);
  int bestmoves = 0;
  for (const std::string& l : output) bestmoves += l.rfind("bestmove ", 0) == 0;
  EXPECT_EQ(bestmoves, 1);
  EXPECT_EQ(output.back().rfind("bestmove ", 0), 0u);
  EXPECT_NE(lastResult(output).find("info depth 8 "), std::string::npos);
}

// The helpers' record keeps the deepest iteration, whatever order they
// finish in, and each helper's latest; both are cleared per search.
TEST(CompletedIteration, KeepsTheDeepestAndIsClearedPerSearch) {
  clearCompletedIteration();
  CompletedIteration it{};
  EXPECT_FALSE(completedIterationDeeperThan(0, it));
  const Move e4 = makeMoveCode(12, 28, 0), d4 = makeMoveCode(11, 27, 0);
  publishCompletedIteration(2, 9, 30, PrincipalVariation{2, {e4, d4}});
  publishCompletedIteration(1, 7, -5, PrincipalVariation{1, {d4}});  // shallower: not the record
  publishCompletedIteration(1, 12, 40, PrincipalVariation{0, {}});   // no line: ignored
  EXPECT_EQ(completedIterationDepth(), 9);
  ASSERT_TRUE(latestIterationOf(1, it));
  EXPECT_EQ(it.depth, 7);
  EXPECT_EQ(it.pv.moves[0], d4);
  EXPECT_FALSE(latestIterationOf(3, it));
  EXPECT_FALSE(latestIterationOf(MAX_THREADS, it));
  EXPECT_FALSE(completedIterationDeeperThan(9, it));
  ASSERT_TRUE(completedIterationDeeperThan(8, it));
  EXPECT_EQ(it.depth, 9);
  EXPECT_EQ(it.score, 30);
  ASSERT_EQ(it.pv.count, 2);
  EXPECT_EQ(it.pv.moves[0], e4);
  EXPECT_EQ(it.pv.moves[1], d4);
  clearCompletedIteration();
  EXPECT_EQ(completedIterationDepth(), 0);
  EXPECT_FALSE(completedIterationDeeperThan(0, it));
  EXPECT_FALSE(latestIterationOf(1, it));
}

// What is printed beyond the search's own line comes from legal table moves:
// the ponder move, and a mate's line up to the plies its score announces,
// never repeating a position of the line.
// Without a table move the ponder move guesses the reply: a piece left
// hanging is taken, else some legal move; none after a mate.
TEST(SearchOutput, PonderMoveWithoutATableMove) {
  ttClear();
  const Board hanging = parseFen("4k3/8/8/3q4/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(moveToText(ponderMoveFromTable(hanging, parseMove(hanging, "h1h5").move)), "d5h5");
  const Board quiet = parseFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  const Move reply = ponderMoveFromTable(quiet, parseMove(quiet, "h1h2").move);
  Board after = quiet;
  makeMove(after, parseMove(quiet, "h1h2").move, WHITE);
  EXPECT_TRUE(isLegalMove(after, reply));
  const Board mating = parseFen("7k/R7/8/8/8/8/8/1R4K1 w - - 0 1");
  EXPECT_EQ(ponderMoveFromTable(mating, parseMove(mating, "b1b8").move), MOVE_NONE);
}

TEST(SearchOutput, PonderMoveAndMateLineFromTheTable) {
  ttClear();
  const Board root = parseFen("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
  Board board = root;
  // Each entry: the move stored for the position reached so far, then made.
  const auto storeAndPlay = [&board](const char* text) {
    const Move move = parseMove(board, text).move;
    ttStore(board, 0, move, 0, 5, EXACT);
    makeMove(board, move, board.sideToMove);
  };
  const auto line = [](std::initializer_list<const char*> texts) {
    PrincipalVariation pv{};
    Board b = parseFen("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");
    for (const char* t : texts) {
      pv.moves[pv.count++] = parseMove(b, t).move;
      makeMove(b, pv.moves[pv.count - 1], b.sideToMove);
    }
    return pv;
  };
  storeAndPlay("b1b7");
  storeAndPlay("h8g8");
  storeAndPlay("a2a8");  // mate
  const Move b7 = parseMove(root, "b1b7").move;
  EXPECT_EQ(moveToText(ponderMoveFromTable(root, b7)), "h8g8");
  EXPECT_EQ(lineToText(lineToMate(root, line({"b1b7"}), MATE_SCORE - 3)), "b1b7 h8g8 a2a8");
  EXPECT_EQ(lineToText(lineToMate(root, line({"b1b7"}), MATE_SCORE - 1)), "b1b7");
  EXPECT_EQ(lineToText(lineToMate(root, line({"b1b7"}), 100)), "b1b7");

  // An illegal table move (the king into the rook's file) ends the line; the
  // ponder move is then a likely reply, here the only legal one.
  board = root;
  makeMove(board, b7, board.sideToMove);
  ttStore(board, 0, parseMove(board, "h8h7").move, 0, 9, EXACT);
  EXPECT_EQ(moveToText(ponderMoveFromTable(root, b7)), "h8g8");
  EXPECT_EQ(lineToText(lineToMate(root, line({"b1b7"}), MATE_SCORE - 9)), "b1b7");

  // A table cycle back to the root stops before the repeated position.
  board = root;
  storeAndPlay("a2a3");
  storeAndPlay("h8g8");
  storeAndPlay("a3a2");
  storeAndPlay("g8h8");
  EXPECT_EQ(lineToText(lineToMate(root, line({"a2a3"}), MATE_SCORE - 9)), "a2a3 h8g8 a3a2");
  ttClear();
}

// A printed line ends at the move that repeats a position for the third
// time, counting the game's positions before the root (since its last
// capture or pawn move) and the root, or at the move that reaches a hundred
// half-moves without a capture or a pawn move.
TEST(SearchOutput, LinesEndWhereTheGameIsDrawn) {
  struct Case {
    std::string game, pv, printed;  // game: moves from the start, or "fen F" alone
  };
  const std::string knights = "g1f3 g8f6 f3g1 f6g8";
  const std::string twice = knights + " " + knights;
  const Case cases[] = {
      {"", twice + " e2e4", twice},                                  // the root's third time
      {"", "g1f3 g8f6 f3g1 f6g8 e2e4", "g1f3 g8f6 f3g1 f6g8 e2e4"},  // twice is no draw
      {knights, "g1f3 g8f6 f3g1 f6g8 e2e4", knights},                // the game's positions count
      {knights, "e2e4 e7e5 g1f3", "e2e4 e7e5 g1f3"},
      // After a pawn move in the game the count starts again at the root.
      {"g1f3 g8f6 f3g1 f6g8 e2e3", "g8f6 g1e2 f6g8 e2g1 g8f6 g1e2 f6g8 e2g1 d7d5",
       "g8f6 g1e2 f6g8 e2g1 g8f6 g1e2 f6g8 e2g1"},
      {"g1f3 g8f6 f3g1 f6g8 e2e3", "g8f6 g1e2 f6g8 e2g1 d7d5", "g8f6 g1e2 f6g8 e2g1 d7d5"},
      // A pawn just advanced two squares that no pawn can take leaves the
      // position what it is without it, in the game and at the root; one
      // that can be taken makes it another.
      {"e2e4 g8f6 g1f3 f6g8 f3g1", "g8f6 g1f3 f6g8 f3g1 e7e5", "g8f6 g1f3 f6g8 f3g1"},
      {"g1f3 g8f6 f3g1 f6g8 e2e4", "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 d7d5",
       "g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1"},
      {"e2e4 d7d5 e4e5 f7f5 g1f3 g8f6 f3g1 f6g8", "g1f3 g8f6 f3g1 f6g8 b1c3", "g1f3 g8f6 f3g1 f6g8 b1c3"},
      // The fifty-move rule: the line ends with the hundredth half-move,
      // and a capture or a pawn move starts the count again.
      {"fen 4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80", "a1a2 e8d8 a2a3 d8e8", "a1a2 e8d8 a2a3"},
      {"fen 4k3/8/8/8/8/8/4P3/R3K3 w - - 97 80", "e2e3 e8d8 a1a2 d8e8", "e2e3 e8d8 a1a2 d8e8"},
  };
  UciState& state = engineState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + " | " + c.pv);
    readCommandLine(state, c.game.rfind("fen ", 0) == 0 ? "position " + c.game : "position startpos moves " + c.game);
    positionCommand(state);
    PrincipalVariation pv{};
    Board board = state.position;
    std::istringstream words(c.pv);
    for (std::string word; words >> word;) {
      pv.moves[pv.count++] = parseMove(board, word).move;
      makeMove(board, pv.moves[pv.count - 1], board.sideToMove);
    }
    testing::internal::CaptureStdout();
    printResultLine(state.position, 9, 1, 0, 1, pv, 0, false);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.substr(line.find(" pv ") + 4), c.printed + "\n");
  }
}

TEST(SearchOutput, ScoreTexts) {
  struct Case {
    int score;
    bool tbHit;
    int32_t tbValue;
    const char* text;
  } cases[] = {
      {64, false, 0, " cp 50"},
      {-1, false, 0, " cp 0"},
      {-129, false, 0, " cp -100"},
      {MATE_SCORE - 1, false, 0, " mate 1"},
      {4 - MATE_SCORE, false, 0, " mate -2"},
      {MATE_SCORE - 3, false, 0, " mate 2"},
      {300, true, 0, " cp 0"},
      {300, true, 16000, " cp 12523"},
  };
  for (const Case& c : cases) EXPECT_EQ(scoreText(c.score, c.tbValue, c.tbHit), c.text) << c.score;
}

// A bound line shows a mate score as a mate, as the exact line does.
TEST(SearchOutput, BoundAndExactLinesWithMateScores) {
  const Board root = parseFen("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1");  // mate in 2: b1b7 h8g8 a2a8
  PrincipalVariation pv{};
  Board b = root;
  for (const char* t : {"b1b7", "h8g8", "a2a8"}) {
    pv.moves[pv.count++] = parseMove(b, t).move;
    makeMove(b, pv.moves[pv.count - 1], b.sideToMove);
  }
  const PrincipalVariation first{1, {pv.moves[0]}};
  const struct {
    int score;
    int kind;  // 1 lower bound, -1 upper bound, 0 exact
    const char* text;
  } cases[] = {
      {MATE_SCORE - 3, 1, " score mate 2 lowerbound "},
      {MATE_SCORE - 1, -1, " score mate 1 upperbound "},
      {4 - MATE_SCORE, -1, " score mate -2 upperbound "},
      {2 - MATE_SCORE, 1, " score mate -1 lowerbound "},
      {64, 1, " score cp 50 lowerbound "},
      {MATE_SCORE - 3, 0, " score mate 2 time "},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    if (c.kind == 0)
      printResultLine(root, 5, 1, c.score, 10, pv, 0, false);
    else
      printBoundLine(root, 5, 1, c.score, c.kind > 0, 10, first, 0, false);
    const std::string line = testing::internal::GetCapturedStdout();
    EXPECT_NE(line.find(c.text), std::string::npos) << line;
  }
  // A real search of a mate: no line shows the mate as centipawns.
  for (const std::string& line : searchLines("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 8))
    EXPECT_EQ(line.find(" cp 25"), std::string::npos) << line;
}

TEST(Reductions, TableMatchesTheLogFormula) {
  EXPECT_EQ(reductionTable[2][5], 1);
  EXPECT_EQ(reductionTable[4][3], 1);
  EXPECT_EQ(reductionTable[8][16], 3);
  EXPECT_EQ(reductionTable[20][30], 5);
  EXPECT_EQ(reductionTable[63][63], 8);
  EXPECT_EQ(reductionTable[1][6], 0);
  EXPECT_EQ(reductionTable[1][7], 1);
  EXPECT_EQ(reductionTable[0][10], 0);
}

// The move loop stops testing quiet moves one by one once one has been pruned,
// which holds only while a reduction never shrinks as more moves are searched.
TEST(Reductions, NeverShrinkAsMoreMovesAreSearched) {
  for (int d = 0; d < 64; ++d)
    for (int m = 1; m < 64; ++m) ASSERT_GE(reductionTable[d][m], reductionTable[d][m - 1]) << d << " " << m;
}

}  // namespace
