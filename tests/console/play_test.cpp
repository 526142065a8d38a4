// Playing over UCI through the built programs: go with every kind of limit,
// stop, ponder, isready during a search, options, and a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/engine_process.h"
#include "support/engine_test.h"
#include "support/uci_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the system time. The cast drops the fraction, so
// 250.9 ms counts as 250.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class Play : public EngineTest {};

// Each move text is parsed against the board reached so far, so the moves must come in game order.
// Legality is not checked here: callers pass fixed moves or ones that legalIn has already
// accepted.
Board boardAfter(const std::vector<std::string>& moves) {
  Board board = parseFen(START_FEN);
  for (const std::string& m : moves) makeMove(board, parseMove(board, m).move, board.sideToMove);
  return board;
}

// Text that does not look like a move is turned away before parseMove sees it. The rest must match
// an entry of the legal move list for the side to move.
bool legalIn(const Board& board, const std::string& text) {
  if (!isMoveText(text)) return false;
  const MoveList legal = legalMoves(board, board.sideToMove);
  return std::find(legal.begin(), legal.end(), parseMove(board, text).move) != legal.end();
}

TEST_P(Play, MoveTimeEndsCloseAfterTheTime) {
  sendLine(engine, "position startpos moves e2e4");
  // The clock starts before go is written, so the measured time includes the pipe in both
  // directions. The bounds of 250 and 1500 around the requested 300 ms leave room for that and for
  // a busy machine.
  const auto start = Clock::now();
  sendLine(engine, "go movetime 300");
  const std::vector<std::string> lines = untilBestmove();
  const long long took = msSince(start);
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 1500);
  EXPECT_TRUE(legalIn(boardAfter({"e2e4"}), bestmoveOf(lines.back()))) << lines.back();
}

TEST_P(Play, DepthPrintsEveryDepthThenStops) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 5");
  const std::vector<std::string> lines = untilBestmove();
  // The offset 11 is the length of "info depth ", so stoi reads the number right after it.
  // Comparing the full list rejects a skipped, repeated or extra depth.
  std::vector<int> depths;
  for (const std::string& l : lines)
    if (isResultLine(l)) depths.push_back(std::stoi(l.substr(11)));
  EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4, 5}));
}

// With helpers, thread 0 may take over an iteration a helper completed first.
// The lines still climb, end at the limit, and the bestmove and its ponder
// move are those of the last line.
TEST_P(Play, ThreadsShowClimbingDepthsAndMoveOfTheLastLine) {
  sendLine(engine, "setoption name Threads value 4");
  const char* const positions[] = {"startpos", "fen r2q1rk1/pp2bppp/2n1bn2/2pp4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 9",
                                   "fen 8/5pk1/6p1/3R4/5P2/6PK/r7/8 b - - 0 40"};
  // Thread timing differs from run to run, so each position is searched three times, with
  // ucinewgame before each search.
  for (int run = 0; run < 3; ++run)
    for (const char* position : positions) {
      SCOPED_TRACE(std::string(position) + ", run " + std::to_string(run));
      sendLine(engine, "ucinewgame");
      sendLine(engine, std::string("position ") + position);
      sendLine(engine, "go depth 11");
      const std::vector<std::string> lines = untilBestmove();
      std::vector<int> depths;
      std::string lastPv;
      for (const std::string& l : lines) {
        const size_t pv = l.find(" pv ");
        // Lines with a bound are left out: they can repeat a depth before its exact score is
        // known, which would break the strict climb checked below.
        if (l.rfind("info depth ", 0) != 0 || pv == std::string::npos || l.find("bound") != std::string::npos) continue;
        depths.push_back(std::stoi(l.substr(11)));
        lastPv = l.substr(pv + 4);
      }
      ASSERT_FALSE(depths.empty());
      // is_sorted accepts equal neighbours and adjacent_find rules them out, so together they
      // demand a strict climb. Depths 3, 5, 6 pass, since a gap is allowed, while 3, 5, 5 fail.
      EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end()) &&
                  std::adjacent_find(depths.begin(), depths.end()) == depths.end());
      EXPECT_EQ(depths.back(), 11);
      std::istringstream pvWords(lastPv), best(lines.back());
      std::string first, second, word, move, ponder;
      pvWords >> first >> second;
      // For "bestmove e2e4 ponder e7e5", word first takes "bestmove" and is then overwritten by
      // "ponder". Without a ponder move the last read fails and leaves ponder empty.
      best >> word >> move >> word >> ponder;
      EXPECT_EQ(move, first) << lines.back();
      // A last line of a single move names no reply, so there is nothing to compare.
      if (!second.empty()) {
        EXPECT_EQ(ponder, second) << lines.back();
      }
    }
}

TEST_P(Play, InfiniteRunsUntilStopAndIsreadyIsAnsweredMeanwhile) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  sendLine(engine, "isready");
  std::vector<std::string> lines;
  const auto start = Clock::now();
  ASSERT_TRUE(readUntil(engine, "readyok", lines, 5000));
  EXPECT_LT(msSince(start), 2000);
  // These are the lines printed up to readyok, so a bestmove among them would mean that isready
  // had ended the search.
  for (const std::string& l : lines) EXPECT_NE(l.rfind("bestmove", 0), 0u);
  // Commands other than stop, quit, ponderhit and isready wait for the search to end.
  sendLine(engine, "position fen 8/8/8/8/8/8/8/K6k w - -");
  sendLine(engine, "go depth 1");
  lines.clear();
  // The queued depth 1 search would finish almost at once if it were started, so a second of
  // silence shows that it is still waiting.
  EXPECT_FALSE(readUntil(engine, "bestmove", lines, 1000));
  const auto stopAt = Clock::now();
  sendLine(engine, "stop");
  lines = untilBestmove(5000);
  EXPECT_LT(msSince(stopAt), 1000);
  // The first answer must fit the start position, which shows that the queued position line did
  // not reach the running search.
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(lines.back())));
  // No further stop is sent: the queued go runs by itself once the first search has ended, and its
  // answer belongs to the position with the two kings.
  lines = untilBestmove(5000);
  EXPECT_TRUE(legalIn(parseFen("8/8/8/8/8/8/8/K6k w - -"), bestmoveOf(lines.back()))) << lines.back();
  EXPECT_TRUE(silentFor(engine, 300)) << "more than two bestmoves";
}

TEST_P(Play, ClockSearchReturnsWithinItsLimit) {
  sendLine(engine, "position startpos moves d2d4 d7d5");
  const auto start = Clock::now();
  sendLine(engine, "go wtime 4000 btime 4000 winc 40 binc 40");
  untilBestmove();
  // 40 moves to go: allotment 132, limit 660 ms.
  EXPECT_LT(msSince(start), 660 + 500);
}

TEST_P(Play, SingleLegalMoveUnderAClockReturnsAtOnce) {
  // White: Kh1 boxed in by the queen, and the pawn on a3: a3a4 is the only legal move.
  sendLine(engine, "position fen 7k/8/8/8/8/P7/5q2/7K w - - 0 1");
  const auto start = Clock::now();
  // Two moves have been played, so the clock, if any, that counts is White's.
  sendLine(engine, "go wtime 60000 btime 60000");
  const std::vector<std::string> lines = untilBestmove();
  EXPECT_LT(msSince(start), 1500);
  EXPECT_EQ(bestmoveOf(lines.back()), "a3a4");
}

TEST_P(Play, PonderWaitsForPonderhitThenStopsByTheClock) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go ponder wtime 2000 btime 2000");
  std::vector<std::string> lines;
  // readUntil gives false when the time runs out without a match, so false is the wanted result
  // here.
  EXPECT_FALSE(readUntil(engine, "bestmove", lines, 1500)) << "bestmove while pondering";
  sendLine(engine, "ponderhit");
  lines = untilBestmove(5000);
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(lines.back())));

  // The start position is still set. Depth 3 is reached long before 800 ms, so the finished search
  // has to hold its answer back.
  sendLine(engine, "go ponder depth 3");
  EXPECT_FALSE(readUntil(engine, "bestmove", lines, 800)) << "a ponder search ends only by ponderhit or stop";
  sendLine(engine, "stop");
  untilBestmove(5000);
}

// Below full strength a clock search ends its few nodes at once and then
// waits (here for far longer than any test runs) until stop or quit; the
// output shows one line at a time, as at MultiPV 1.
TEST_P(Play, LimitedStrengthWaitsUnderAClockUntilStopOrQuit) {
  sendLine(engine, "setoption name UCI_LimitStrength value true");
  sendLine(engine, "setoption name UCI_Elo value 1320");
  // The order matters: quit ends the process, so it has to be the last case, and the exit status
  // is checked after the loop.
  for (const char* end : {"stop", "quit"}) {
    SCOPED_TRACE(end);
    sendLine(engine, "position startpos moves e2e4");
    sendLine(engine, "go wtime 100000000 btime 100000000");
    sendLine(engine, "isready");
    std::vector<std::string> lines;
    // The readyok shows that commands are still read during the wait. The following second without
    // a bestmove then rules out an answer that was only slightly late.
    ASSERT_TRUE(readUntil(engine, "readyok", lines, 60000));
    EXPECT_FALSE(readUntil(engine, "bestmove", lines, 1000)) << "answered without waiting";
    sendLine(engine, end);
    std::vector<std::string> rest = untilBestmove(60000);
    // Output from before and after the release is joined, so that the multipv check covers the
    // whole search.
    lines.insert(lines.end(), rest.begin(), rest.end());
    for (const std::string& l : lines) EXPECT_EQ(l.find("multipv"), std::string::npos) << l;
    EXPECT_TRUE(legalIn(boardAfter({"e2e4"}), bestmoveOf(lines.back()))) << lines.back();
  }
  EXPECT_EQ(waitExit(engine), 0);
}

TEST_P(Play, QuitDuringASearchStillPrintsOneBestmove) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  std::string line;
  // Waiting for a first line makes sure that the search is already printing when quit arrives.
  ASSERT_TRUE(readLine(engine, line));
  sendLine(engine, "quit");
  std::vector<std::string> lines;
  EXPECT_TRUE(readUntil(engine, "bestmove", lines, 5000));
  EXPECT_EQ(waitExit(engine), 0);
  // Reading up to the first bestmove has taken it out of the buffer. What is left after the
  // process has exited is the rest of its output, so this check must follow waitExit.
  EXPECT_EQ(engine.outBuffer.find("bestmove"), std::string::npos) << "a second bestmove";
}

TEST_P(Play, EndOfInputDuringASearchPrintsOneBestmove) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  std::string line;
  ASSERT_TRUE(readLine(engine, line));
  // Closing the pipe without quit is what the engine sees when its client disappears.
  closeInput(engine);
  EXPECT_EQ(waitExit(engine), 0);
  const std::string& out = engine.outBuffer;
  // Unlike the quit test, nothing has read the bestmove yet, so the buffer must hold exactly one.
  // If none is found, first + 1 wraps to 0 and the second find merely searches from the start
  // again.
  const size_t first = out.find("bestmove");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("bestmove", first + 1), std::string::npos);
}

TEST_P(Play, MultiPvPrintsOneLinePerMoveAndDepth) {
  sendLine(engine, "setoption name MultiPV value 3");
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 4");
  const std::vector<std::string> lines = untilBestmove();
  for (int depth = 1; depth <= 4; ++depth)
    for (int line = 1; line <= 3; ++line) {
      // The trailing space makes the number match as a whole: "info depth 1 " does not match a
      // line of depth 10.
      const std::string prefix = "info depth " + std::to_string(depth) + " ";
      const std::string field = " multipv " + std::to_string(line) + " ";
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                              [&](const std::string& l) {
                                // A line with a bound does not count: every depth needs an exact
                                // score for each of its three lines.
                                return l.rfind(prefix, 0) == 0 && l.find(field) != std::string::npos &&
                                       l.find("bound") == std::string::npos;
                              }))
          << depth << " " << line;
    }
}

TEST_P(Play, SearchmovesRestrictsTheRoot) {
  sendLine(engine, "position startpos");
  // The depth follows the move list, so the list has to end at the next keyword for the limit to
  // be read.
  sendLine(engine, "go searchmoves a2a3 h2h3 depth 4");
  const std::string chosen = bestmoveOf(untilBestmove().back());
  EXPECT_TRUE(chosen == "a2a3" || chosen == "h2h3") << chosen;
  // A restriction that matches no legal move searches every move.
  sendLine(engine, "go searchmoves e7e5 depth 2");
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(untilBestmove().back())));
}

TEST_P(Play, MalformedGoLinesAreRefusedOrReadSafely) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go movetime soon");
  std::string line;
  ASSERT_TRUE(readLine(engine, line));
  EXPECT_EQ(line, "info string go movetime needs a number");
  // Only the opponent's clock: no clock limit from it, the previous limits stand (none yet: one iteration).
  sendLine(engine, "go btime 1000");
  // Every go in this test uses the start position, so the legality check holds whichever of them a
  // bestmove answers.
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(untilBestmove(10000).back())));
  sendLine(engine, "go wtime");
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(untilBestmove(10000).back())));
  sendLine(engine, "go wtime 3000 btime 3000 movestogo 0");
  EXPECT_TRUE(legalIn(boardAfter({}), bestmoveOf(untilBestmove(10000).back())));
}

TEST_P(Play, OptionsThroughTheProtocol) {
  // The value contains a space and a semicolon, so it must be taken to the end of the line.
  // Neither directory exists, and the reply is still a single count of 0.
  sendLine(engine, "setoption name SyzygyPath value /no/such dir;/nor/this");
  std::string line;
  ASSERT_TRUE(readLine(engine, line));
  EXPECT_EQ(line, "info string Found 0 tablebases.");
  sendLine(engine, "setoption name SyzygyPath value <empty>");
  sendLine(engine, "setoption name Colour value red");
  // The next line read must be the refusal of the unknown option, so clearing the path has to
  // print nothing.
  ASSERT_TRUE(readLine(engine, line));
  EXPECT_EQ(line, "info string Invalid option.");
  sendLine(engine, "setoption name Threads value 3");
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 6");
  untilBestmove();
}

TEST_P(Play, HashThatCannotBeAllocatedKeepsAWorkingTable) {
#if defined(KORVANE_SANITIZED)
  GTEST_SKIP() << "sanitizer runtimes need more address space than the limit this test sets";
#endif
  // The fixture's process is ended and waited for before its handle is overwritten by the new one.
  sendLine(engine, "quit");
  waitExit(engine);
  // The limit is 1 << 31 bytes, or 2048 MB, so the 8192 MB asked for below cannot fit.
  engine = startEngine(GetParam(), {}, 1ULL << 31);
  std::string line;
  // A fresh process prints its banner first. It is read off here so that the next line is the
  // reply to the Hash option.
  ASSERT_TRUE(readLine(engine, line));
  sendLine(engine, "setoption name Hash value 8192");
  ASSERT_TRUE(readLine(engine, line));
  // Only the start is compared, because the size that is finally obtained depends on the system.
  EXPECT_EQ(line.rfind("info string Hash: 8192 MB cannot be allocated; using ", 0), 0u) << line;
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 5");
  untilBestmove();
}

// Forty moves of the engine against itself at a few seconds a side, both clocks
// charged with the time each move really took.
TEST_P(Play, SelfPlayGameStaysLegalAndOnTheClock) {
  std::vector<std::string> moves;
  // Indexed by sideToMove, and element 0 is sent as wtime, so White must have the value 0.
  long long clock[2] = {4000, 4000};
  const int increment = 50;
  for (int ply = 0; ply < 80; ++ply) {
    const Board board = boardAfter(moves);
    // Mate and stalemate end the game early. Draws by repetition or by the fifty-move rule do not
    // stop the loop.
    if (legalMoves(board, board.sideToMove).empty()) break;
    std::string position = "position startpos";
    if (!moves.empty()) {
      position += " moves";
      for (const std::string& m : moves) position += " " + m;
    }
    sendLine(engine, position);
    const auto start = Clock::now();
    sendLine(engine, "go wtime " + std::to_string(clock[0]) + " btime " + std::to_string(clock[1]) + " winc " +
                         std::to_string(increment) + " binc " + std::to_string(increment));
    const std::vector<std::string> lines = untilBestmove(15000);
    const int side = board.sideToMove;
    // The time is charged and checked before the increment is added, as on a real clock: 4000 -
    // 120 = 3880, then 3930. An increment cannot rescue a side that has already run out.
    clock[side] -= msSince(start);
    ASSERT_GT(clock[side], 0) << "lost on time at ply " << ply;
    clock[side] += increment;
    const std::string move = bestmoveOf(lines.back());
    // This must stop the test before push_back, because boardAfter replays the list without
    // checking it.
    ASSERT_TRUE(legalIn(board, move)) << move << " at ply " << ply;
    moves.push_back(move);
  }
  EXPECT_GE(moves.size(), 20u);
}

// Runs every Play test once for each built program.
INSTANTIATE_TEST_SUITE_P(Programs, Play, ::testing::ValuesIn(enginePrograms()));

}  // namespace
