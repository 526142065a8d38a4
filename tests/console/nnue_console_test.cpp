// The network's options through the built programs: the pinned bench with
// the network, and EvalFile's refusals and loads over the UCI pipe.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bench_signature.h"
#include "support/engine_process.h"

namespace {

// The leading newline in the pattern demands that the label starts a line. The offset 9 is the
// pattern's length, one newline plus eight characters, so stoull begins at the digits. A report
// without such a line gives 0, which turns a failed bench into a plain mismatch in the test rather
// than an exception.
uint64_t nodesOf(const std::string& report) {
  const size_t at = report.find("\nNodes : ");
  return at == std::string::npos ? 0 : std::stoull(report.substr(at + 9));
}

TEST(NnueConsole, BenchWithEachEvaluationIsPinned) {
  for (const std::string& program : enginePrograms()) {
    const EngineRun off = runEngine(program, "setoption name Use NNUE value false\nbench 13\n", {}, 900000);
    EXPECT_EQ(nodesOf(off.err), CLASSICAL_BENCH_SIGNATURE) << program;
    // Switching the option off and on in one session also checks that the detour through the
    // classical evaluation leaves the node total unchanged.
    const EngineRun on = runEngine(
        program, "setoption name Use NNUE value false\nsetoption name Use NNUE value true\nbench 13\n", {}, 900000);
    EXPECT_NE(on.out.find("info string NNUE network <embedded> 768x256x8\n"), std::string::npos) << on.out;
    EXPECT_EQ(nodesOf(on.err), BENCH_SIGNATURE) << program;
  }
}

// The first search names the evaluation, and the first after a change to
// the classical one; the network is named when its option is set.
TEST(NnueConsole, SearchesNameTheEvaluationOnce) {
  const EngineRun run =
      runEngine(enginePrograms()[0],
                "position startpos\ngo depth 1\ngo depth 1\nsetoption name Use NNUE value false\ngo depth 1\n"
                "go depth 1\nsetoption name Use NNUE value true\ngo depth 1\n");
  std::vector<std::string> named;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 can match only at the start, so this is a starts-with test. Info
    // strings are kept whole, while a bestmove line shrinks to its first word, so the move chosen
    // does not matter.
    if (line.rfind("info string", 0) == 0) named.push_back(line);
    if (line.rfind("bestmove", 0) == 0) named.push_back("bestmove");
  }
  const std::vector<std::string> expected = {"info string NNUE network <embedded> 768x256x8",
                                             "bestmove",
                                             "bestmove",
                                             "info string classical evaluation",
                                             "bestmove",
                                             "bestmove",
                                             "info string NNUE network <embedded> 768x256x8",
                                             "bestmove"};
  // Comparing the whole sequence checks absence as well as presence: an evaluation named again
  // before the second search of a pair would add an entry and fail.
  EXPECT_EQ(named, expected) << run.out;
}

TEST(NnueConsole, EvalFileRefusesWhatItCannotUseAndKeepsTheNetwork) {
  const std::string shortFile = testing::TempDir() + "nnue_console_short.kvnn";
  {
    std::ifstream in(KORVANE_DEFAULT_NETWORK, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here if the default network could not be read, since pop_back on an empty string is
    // undefined.
    ASSERT_GT(bytes.size(), 1000u);
    // One byte less than a complete network: 401984 - 1 = 401983, the size the refusal must
    // report.
    bytes.pop_back();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the engine opens it.
    std::ofstream(shortFile, std::ios::binary) << bytes;
  }
  const std::string program = enginePrograms()[0];
  const std::string keeping = "; keeping NNUE network <embedded> 768x256x8";
  // The short file is offered twice: first while the embedded network is in use, then after a file
  // has been loaded. The second refusal must therefore name the loaded file as the network it
  // keeps.
  const EngineRun run = runEngine(program,
                                  "setoption name EvalFile value /no/such/file.kvnn\n"
                                  "setoption name EvalFile value " +
                                      shortFile +
                                      "\n"
                                      "setoption name EvalFile value " KORVANE_README
                                      "\n"
                                      "setoption name EvalFile value " KORVANE_DEFAULT_NETWORK
                                      "\n"
                                      "setoption name EvalFile value " +
                                      shortFile +
                                      "\n"
                                      "setoption name EvalFile value <embedded>\n"
                                      "setoption name Use NNUE value true\n"
                                      "position startpos moves e2e4 d7d5 e4d5\neval\n");
  // Removed before the checks, because a failing ASSERT below returns from the test at once.
  std::remove(shortFile.c_str());
  EXPECT_EQ(run.status, 0);
  const std::string expected = "info string EvalFile: cannot open /no/such/file.kvnn" + keeping +
                               "\ninfo string EvalFile: size 401983 bytes, a 256x8 network has 401984" + keeping +
                               "\ninfo string EvalFile: not a Korvane network (wrong magic)" + keeping +
                               "\ninfo string NNUE network " KORVANE_DEFAULT_NETWORK
                               " 768x256x8"
                               "\ninfo string EvalFile: size 401983 bytes, a 256x8 network has 401984; keeping NNUE "
                               "network " KORVANE_DEFAULT_NETWORK
                               " 768x256x8"
                               "\ninfo string NNUE network <embedded> 768x256x8"
                               "\ninfo string NNUE network <embedded> 768x256x8\n";
  // The expected text is one unbroken block, so an extra line between two replies fails too. Its
  // last two lines are equal because EvalFile and Use NNUE each name the network.
  EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Static evaluation: "), std::string::npos) << run.err;
  // White is a pawn up: the network says so from White's side.
  const size_t at = run.err.find("NNUE evaluation: ");
  ASSERT_NE(at, std::string::npos) << run.err;
  const int white = std::stoi(run.err.substr(at + 17));
  // After three plies Black is to move, so a score given from the mover's side would be negative
  // here and fail the lower bound.
  EXPECT_GT(white, 30) << run.err;
  EXPECT_LT(white, 300) << run.err;
  EXPECT_NE(run.err.find(" (White's view; network <embedded> 768x256x8)\nThe search uses the NNUE evaluation.\n", at),
            std::string::npos)
      << run.err;
}

}  // namespace
