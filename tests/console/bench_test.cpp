// bench through the built programs: the report, the deterministic node total
// of both programs, and the command-line form.
#include <gtest/gtest.h>

#include <sstream>

#include "support/engine_process.h"

namespace {

// The search signature: the node total of `bench` at depth 13 on one thread.
// Any change to the search or the evaluation that moves it must update this
// value, and the commit that does so must end with "Bench: N" (N the new total).
constexpr uint64_t BENCH_SIGNATURE = 2644926;

// The node total of a bench report, checking the report's three lines.
uint64_t benchNodes(const std::string& report) {
  std::istringstream in(report);
  std::string time, nodes, nps;
  std::getline(in, time);
  std::getline(in, nodes);
  std::getline(in, nps);
  EXPECT_EQ(time.rfind("Time  : ", 0), 0u) << report;
  EXPECT_GE(time.size(), 12u);
  EXPECT_EQ(time.substr(time.size() - 3), " ms");
  EXPECT_NE(time, "Time  : 0 ms");
  EXPECT_EQ(nodes.rfind("Nodes : ", 0), 0u) << report;
  EXPECT_EQ(nps.rfind("NPS   : ", 0), 0u) << report;
  return nodes.size() > 8 ? std::stoull(nodes.substr(8)) : 0;
}

TEST(Bench, CommandLineTotalsAreIdenticalAcrossRunsAndPrograms) {
  uint64_t first = 0;
  for (const std::string& program : enginePrograms())
    for (int run = 0; run < 2; ++run) {
      const EngineRun r = runEngine(program, "", {"bench", "7"});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out.rfind("Korvane 1.7 by Ombrivel\n", 0), 0u);
      EXPECT_NE(r.out.find("bestmove "), std::string::npos);
      const uint64_t nodes = benchNodes(r.err);
      EXPECT_GT(nodes, 0u);
      if (first == 0) first = nodes;
      EXPECT_EQ(nodes, first) << program;
    }
}

TEST(Bench, DepthThirteenTotalIsTheRecordedSignature) {
  for (const std::string& program : enginePrograms()) {
    // Seconds in Release, much longer under the sanitizers.
    const EngineRun r = runEngine(program, "setoption name Threads value 1\nbench 13\n", {}, 900000);
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(benchNodes(r.err), BENCH_SIGNATURE) << program << ": a changed total updates BENCH_SIGNATURE";
  }
}

TEST(Bench, ConsoleCommandMatchesTheCommandLine) {
  const std::string program = enginePrograms()[0];
  const uint64_t commandLine = benchNodes(runEngine(program, "", {"bench", "5"}).err);
  const EngineRun console = runEngine(program, "bench 5\nbench x\nboard\n");
  EXPECT_EQ(benchNodes(console.err), commandLine);
  EXPECT_NE(console.out.find("info string bench needs a depth\n"), std::string::npos);
  // After bench the current position is the initial one again.
  EXPECT_NE(console.err.find("8|rnbqkbnr|"), std::string::npos);
  // A capitalised argument is not the benchmark: the command loop starts.
  const EngineRun notBench = runEngine(program, "isready\n", {"Bench"});
  EXPECT_EQ(notBench.out, "Korvane 1.7 by Ombrivel\nreadyok\n");
}

}  // namespace
