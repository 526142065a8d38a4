// The protocol as clients speak it, through the built programs: node and mate
// limits, searches that wait for stop, go lines that cannot be read,
// whitespace, ponder moves, and commands that must never keep the loop from
// answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "support/engine_process.h"
#include "support/engine_test.h"
#include "support/syzygy_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds with the fraction dropped, on a clock that never runs backwards.
long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A position where the side to move mates in one; and one with no legal move.
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
// The queen on g7 gives check, is guarded by the king on g6, and covers g8 and h7.
const char* const CHECKMATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1";
// White mates in two: Nf6+ gxf6, Bxf7#.
const char* const MATE_IN_TWO = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10";

class Client : public EngineTest {
 protected:
  // The search has printed nothing final: no bestmove for a while, and isready is still answered.
  void expectWaiting(int ms = 600) {
    std::vector<std::string> lines;
    EXPECT_FALSE(readUntil(engine, "bestmove", lines, ms)) << "bestmove before stop";
    sendLine(engine, "isready");
    // Drops the search output gathered during the wait, so the loop below looks only at lines
    // printed up to readyok.
    lines.clear();
    // An ASSERT leaves only this helper, not the test that called it, so the caller goes on after
    // a failure here.
    ASSERT_TRUE(readUntil(engine, "readyok", lines, 2000));
    for (const std::string& l : lines) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  }
  // Exactly one bestmove follows, and nothing after it.
  std::string oneBestmove(int timeoutMs = 30000) {
    const std::vector<std::string> lines = untilBestmove(timeoutMs);
    // This silence takes 200 ms on every call, which callers that measure time have to allow for.
    EXPECT_TRUE(silentFor(engine, 200)) << "a second bestmove";
    // The empty case returns "", since back() on an empty vector is undefined.
    return lines.empty() ? "" : lines.back();
  }
};

// Searches from the end, so the last info line with a node count decides. The offset 7 is the
// length of " nodes ". Without such a line the result is 0, which is below every limit tested and
// so fails the lower bound.
uint64_t lastNodes(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const size_t at = it->find(" nodes ");
    if (it->rfind("info", 0) == 0 && at != std::string::npos) return std::stoull(it->substr(at + 7));
  }
  return 0;
}

TEST_P(Client, NodeLimitIsKeptWithOneAndFourThreads) {
  for (int threads : {1, 4}) {
    sendLine(engine, "setoption name Threads value " + std::to_string(threads));
    for (uint64_t limit : {1ULL, 1500ULL, 20000ULL, 150000ULL}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, nodes " + std::to_string(limit));
      sendLine(engine, "ucinewgame");
      sendLine(engine, "position startpos moves e2e4");
      sendLine(engine, "go nodes " + std::to_string(limit));
      const std::vector<std::string> lines = untilBestmove();
      const uint64_t nodes = lastNodes(lines);
      EXPECT_GE(nodes, limit);
      // The slack is one percent plus a fixed 2048 nodes. The division is whole, so a limit of 1
      // allows 1 + 0 + 2048 = 2049 nodes, and 150000 allows 150000 + 1500 + 2048 = 153548.
      EXPECT_LE(nodes, limit + limit / 100 + 2048);
    }
  }
}

TEST_P(Client, NodeLimitAfterAnAnalysisDoesNotInheritIt) {
  sendLine(engine, "position startpos");
  sendLine(engine, "go infinite");
  expectWaiting(300);
  sendLine(engine, "stop");
  oneBestmove();
  sendLine(engine, "go nodes 5000");
  // If the second search still counted as infinite, it would wait for a stop that is never sent,
  // and this read would run out of time.
  oneBestmove(10000);
}

TEST_P(Client, MateLimit) {
  sendLine(engine, std::string("position fen ") + MATE_IN_TWO);
  sendLine(engine, "go mate 2");
  const std::vector<std::string> lines = untilBestmove();
  EXPECT_EQ(lines.back().rfind("bestmove d5f6", 0), 0u) << lines.back();
  // The line just before bestmove must carry the mate score, so the last thing reported agrees
  // with the move played.
  EXPECT_NE(lines[lines.size() - 2].find(" score mate 2 "), std::string::npos) << lines[lines.size() - 2];
  // No mate in one here: the search goes on until stop.
  sendLine(engine, "go mate 1");
  expectWaiting();
  sendLine(engine, "stop");
  EXPECT_EQ(oneBestmove().rfind("bestmove d5f6", 0), 0u);
}

TEST_P(Client, AnalysisAndPonderWaitForTheClient) {
  struct Case {
    const char* fen;
    const char* go;
    const char* release;
    const char* bestmove;
  } cases[] = {
      {MATE_IN_ONE, "go infinite", "stop", "bestmove d1d8"},
      {MATE_IN_ONE, "go ponder depth 2", "ponderhit", "bestmove d1d8"},
      {MATE_IN_ONE, "go ponder wtime 1000 btime 1000", "ponderhit", "bestmove d1d8"},
      {MATE_IN_ONE, "go depth 3 infinite", "stop", "bestmove d1d8"},
      {MATE_IN_ONE, "go infinite mate 2", "stop", "bestmove d1d8"},
      {MATE_IN_ONE, "go ponder mate 1", "ponderhit", "bestmove d1d8"},
      {CHECKMATED, "go infinite", "stop", "bestmove (none)"},
      {CHECKMATED, "go ponder movetime 100", "ponderhit", "bestmove (none)"},
      {CHECKMATED, "go ponder", "stop", "bestmove (none)"},
  };
  // Each search has little left to do: a mate is found at once, or there is no legal move. The
  // engine still has to hold its answer until the release line arrives.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + ": " + c.go);
    sendLine(engine, std::string("position fen ") + c.fen);
    sendLine(engine, c.go);
    expectWaiting();
    const auto released = Clock::now();
    sendLine(engine, c.release);
    // The whole line is compared, so a ponder move after d1d8 would fail; a mate leaves no reply
    // to expect.
    EXPECT_EQ(oneBestmove(5000), c.bestmove);
    // The time includes the 200 ms of silence checked in oneBestmove, so the answer itself has
    // about 800 ms.
    EXPECT_LT(msSince(released), 1000);
  }
}

// Past its depth or node limit while pondering, a search answers at ponderhit.
TEST_P(Client, PonderSearchPastItsLimitsAnswersAtPonderhit) {
  for (const char* go : {"go ponder depth 3", "go ponder nodes 1000"}) {
    SCOPED_TRACE(go);
    sendLine(engine, "position startpos moves e2e4");
    sendLine(engine, go);
    expectWaiting(1500);  // deep enough that one more iteration takes a while
    const auto released = Clock::now();
    sendLine(engine, "ponderhit");
    // The plain read is used instead of oneBestmove so that its 200 ms of silence does not count
    // against the 500 ms below. The check for a second bestmove comes after the measurement.
    untilBestmove(5000);
    EXPECT_LT(msSince(released), 500);
    EXPECT_TRUE(silentFor(engine, 200)) << "a second bestmove";
  }
}

// A go whose values cannot be read still answers, once, with what it could read.
TEST_P(Client, UnreadableGoValuesStillAnswer) {
  struct Case {
    const char* go;
    const char* report;
  } cases[] = {
      {"go wtime abc", "info string go wtime needs a number"},
      {"go depth 1.5", "info string go depth needs a number"},
      {"go movetime", "info string go movetime needs a number"},
      {"go nodes many", "info string go nodes needs a number"},
      {"go mate x movetime 50", "info string go mate needs a number"},
      {"go wtime 2000 btime 2000 winc x", "info string go winc needs a number"},
      {"go movestogo -", "info string go movestogo needs a number"},
  };
  // Set once, as none of the go lines changes the position.
  sendLine(engine, "position startpos");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    sendLine(engine, c.go);
    const std::vector<std::string> lines = untilBestmove(10000);
    EXPECT_TRUE(silentFor(engine, 200)) << "a second bestmove";
    ASSERT_FALSE(lines.empty());
    // The report has to be the very first line, ahead of any search output.
    EXPECT_EQ(lines.front(), c.report);
    std::istringstream last(lines.back());
    std::string word, move;
    last >> word >> move;
    const Board start = parseFen(START_FEN);
    const MoveList legal = legalMoves(start, WHITE);
    // isMoveText comes first so that text it rejects is never given to parseMove.
    EXPECT_TRUE(isMoveText(move) && std::find(legal.begin(), legal.end(), parseMove(start, move).move) != legal.end())
        << lines.back();
  }
}

TEST_P(Client, WhitespaceSeparatesWordsAnywhere) {
  struct Case {
    std::vector<std::string> input;
    std::string expected;  // the last line of output, or "" for silence
  } cases[] = {
      {{"isready "}, "readyok"},
      {{"\tisready"}, "readyok"},
      {{"  IsReady\t "}, "readyok"},
      {{"go  depth  3"}, "bestmove"},
      {{"go\tdepth\t2 "}, "bestmove"},
      {{"position  startpos   moves\te2e4  e7e5", "go depth 1 searchmoves  g1f3"}, "bestmove g1f3"},
      {{"position fen  4k3/8/8/8/8/8/8/4K2R   w  K  -  0  1 ", "go depth 1 searchmoves e1g1"}, "bestmove e1g1"},
      {{"setoption  name  MultiPV  value  2 ", "go depth 2"}, "bestmove"},
      {{"gofoo"}, ""},
      {{"isreadyx"}, ""},
      {{"position startpos", "go infinite", "stop "}, "bestmove"},
      {{"position startpos", "go infinite", "\tstop"}, "bestmove"},
  };
  // Each case runs in a process of its own, so no position or option carries over. The expected
  // move often depends on earlier words being read: e1g1 is castling, which is legal only if the K
  // after the extra spaces was understood.
  for (const Case& c : cases) {
    std::string input;
    for (const std::string& line : c.input) input += line + "\n";
    SCOPED_TRACE(input);
    const EngineRun run = runEngine(GetParam(), input);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines;
    std::istringstream out(run.out);
    // Info lines are dropped, so the last line kept is the answer to the last command that gives
    // one.
    for (std::string line; std::getline(out, line);)
      if (line.rfind("info", 0) != 0) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    if (c.expected.empty()) {
      EXPECT_EQ(lines.size(), 1u) << run.out;  // the banner alone
    } else {
      // Only the start is compared, because a bestmove may be followed by a ponder move and the
      // plain cases do not fix the move.
      EXPECT_EQ(lines.back().rfind(c.expected, 0), 0u) << run.out;
    }
  }
}

// Short searches still name the reply they expect.
TEST_P(Client, PonderMovesAfterShortSearches) {
  const char* const fens[] = {
      "r2q4/pp1k1pp1/2p1r1np/5p2/2N5/1P5Q/5PPP/3RR1K1 b - - 0 1",
      "8/8/k7/2B5/P1K5/8/8/1r6 w - - 0 1",
      "rnbq1k1r/ppp1ppb1/5np1/1B1pN2p/P2P1P2/2N1P3/1PP3PP/R1BQK2R w KQ - 0 1",
      "5nk1/6pp/8/pNpp4/P7/1P1Pp3/6PP/6K1 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  };
  int withPonder = 0, searches = 0;
  for (const char* fen : fens)
    for (const char* go : {"go depth 2", "go depth 3", "go nodes 300", "go nodes 3000"}) {
      sendLine(engine, std::string("position fen ") + fen);
      sendLine(engine, go);
      const std::string bestmove = untilBestmove().back();
      ++searches;
      if (bestmove.find(" ponder ") != std::string::npos) ++withPonder;
    }
  // All 5 * 4 = 20 searches must name a reply. The failure message then shows how many did.
  EXPECT_EQ(withPonder, searches);
}

TEST_P(Client, HugeHashIsCappedAndAnsweredAtOnce) {
  const auto start = Clock::now();
  // 1048576 MB is 1024 * 1024 MB, a full terabyte.
  sendLine(engine, "setoption name Hash value 1048576");
  sendLine(engine, "isready");
  std::vector<std::string> lines;
  // The isready is queued behind the option, so its answer marks the end of the resizing and the
  // time below covers it.
  ASSERT_TRUE(readUntil(engine, "readyok", lines, 10000));
  EXPECT_LT(msSince(start), 3000);
  // Exactly the Hash report and readyok, so the failed allocation is reported once.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("info string Hash: 1048576 MB cannot be allocated; using ", 0), 0u) << lines[0];
  // The commands from here on clear and use the table that was obtained instead, which shows that
  // it works.
  sendLine(engine, "ucinewgame");
  sendLine(engine, "setoption name Clear Hash");
  sendLine(engine, "position startpos");
  sendLine(engine, "go depth 6");
  untilBestmove();
  sendLine(engine, "setoption name Hash value 16");
}

TEST_P(Client, GoPerftAndClearHash) {
  const EngineRun clear = runEngine(GetParam(), "setoption name Clear Hash\nSETOPTION NAME CLEAR HASH\nisready\n");
  // The whole output is compared: clearing prints nothing in either spelling, which also shows
  // that case does not matter.
  EXPECT_EQ(clear.out, KORVANE_BANNER "\nreadyok\n");
  const EngineRun run = runEngine(GetParam(), "position startpos moves e2e4\nperft 3\n");
  // The perft report goes to standard error, so standard output holds the banner alone.
  EXPECT_EQ(run.out, KORVANE_BANNER "\n");
  EXPECT_EQ(run.err.rfind("Nodes: 13160\nCaptures: 177\n", 0), 0u) << run.err;
}

TEST_P(Client, HelpAndVersion) {
  const EngineRun version = runEngine(GetParam(), "isready\n", {"--version"});
  EXPECT_EQ(version.status, 0);
  // The exact match shows that the isready waiting on the input was not answered, so the program
  // left before its command loop.
  EXPECT_EQ(version.out, "Korvane " KORVANE_VERSION "\n");
  const EngineRun help = runEngine(GetParam(), "isready\n", {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"UCI", "bench [N]", "perft", "--version"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  EXPECT_EQ(help.out.find("readyok"), std::string::npos) << "--help must not enter the command loop";
  // It names every option the uci reply declares.
  std::istringstream reply(runEngine(GetParam(), "uci\n").out);
  for (std::string line; std::getline(reply, line);) {
    // An option line needs both marks. For "option name Hash type spin", the type mark is at 16,
    // so substr(12, 4) gives "Hash". Cutting at the mark rather than at a space keeps names of
    // several words whole.
    const size_t name = line.find("option name "), type = line.find(" type ");
    if (name != 0 || type == std::string::npos) continue;
    const std::string option = line.substr(12, type - 12);
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// Whatever the tables hold, standard output carries only what a UCI client reads.
TEST_P(Client, OnlyUciLinesWithADamagedTable) {
  SKIP_WITHOUT_TABLE("KPvK.rtbw");
  ScratchDir dir("client");
  std::ifstream real(syzygyDir() + "/KPvK.rtbw", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
  // Makes sure that keeping 40 bytes really cuts the table short.
  ASSERT_GT(bytes.size(), 64u);
  // Only this file is damaged; the other two are linked from the real tables. The temporary stream
  // closes at the end of the statement, before the engine looks for the file.
  std::ofstream(dir.path / "KPvK.rtbw", std::ios::binary) << bytes.substr(0, 40);
  dir.linkTable("KPvK.rtbz");
  dir.linkTable("KQvK.rtbw");
  // King and pawn against king is the very material of the damaged table, so the search has a
  // reason to probe it.
  const EngineRun run =
      runEngine(GetParam(), "uci\nsetoption name SyzygyPath value " + dir.str() +
                                "\nposition fen 8/8/8/4k3/8/8/2KP4/8 w - - 0 1\ngo depth 8\nisready\n");
  std::istringstream out(run.out);
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, KORVANE_BANNER);
  bool reported = false;
  while (std::getline(out, line)) {
    // The list of allowed lines: uciok and readyok must match in full, the others by their first
    // word or words. Any diagnostic printed without "info " in front fails.
    const bool uci = line.rfind("id ", 0) == 0 || line.rfind("option name ", 0) == 0 || line == "uciok" ||
                     line == "readyok" || line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0;
    EXPECT_TRUE(uci) << line;
    // The report may come at any point of the output, so the flag is gathered over all lines and
    // tested after the loop.
    reported |= line == "info string Corrupted table: KPvK.rtbw";
  }
  EXPECT_TRUE(reported) << run.out;
  // Three files are present, but they cover two sets of material, KPvK and KQvK. The damaged table
  // is counted as well.
  EXPECT_NE(run.out.find("info string Found 2 tablebases.\n"), std::string::npos);
}

// Runs every Client test once for each built program, whose path GetParam returns to the tests
// that start their own process.
INSTANTIATE_TEST_SUITE_P(Programs, Client, ::testing::ValuesIn(enginePrograms()));

}  // namespace
