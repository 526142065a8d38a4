// The tuning build: every search number a UCI option, its defaults the
// standard program's play; the standard programs declare none of them.
#include <gtest/gtest.h>

#include <sstream>

#include "support/bench_signature.h"
#include "support/engine_process.h"

namespace {

uint64_t benchTotal(const std::string& report) {
  const size_t at = report.find("Nodes : ");
  return at == std::string::npos ? 0 : std::stoull(report.substr(at + 8));
}

TEST(Tune, OptionsDefaultsAndTheirEffect) {
  const std::string tune = KORVANE_TUNE_PROGRAM;
  const EngineRun uci = runEngine(tune, "uci\n");
  for (const char* line : {"option name REVERSE_FUTILITY_MARGIN type spin default 70 min 20 max 200",
                           "option name NULL_MOVE_VERIFY_DEPTH type spin default 10 min 4 max 20",
                           "option name SOFT_FRACTION type spin default 850 min 500 max 1000",
                           "option name REDUCTION_LOG_DIVISOR type spin default 2100 min 1000 max 4000"})
    EXPECT_NE(uci.out.find(std::string(line) + "\n"), std::string::npos) << line;

  // At the defaults the tuning build plays as the standard programs do.
  const uint64_t standard = benchTotal(runEngine(enginePrograms()[0], "", {"bench", "9"}).err);
  EXPECT_EQ(benchTotal(runEngine(tune, "bench 9\n").err), standard);
  // A number out of range is brought into it, and a change changes the play.
  const EngineRun changed = runEngine(tune, "setoption name REVERSE_FUTILITY_MARGIN value 100000\nbench 9\n");
  EXPECT_EQ(changed.out.find("info string"), std::string::npos) << changed.out;
  EXPECT_NE(benchTotal(changed.err), standard);
  EXPECT_EQ(benchTotal(runEngine(tune, "setoption name REVERSE_FUTILITY_MARGIN value 200\nbench 9\n").err),
            benchTotal(changed.err));
  EXPECT_NE(benchTotal(runEngine(tune, "setoption name REDUCTION_LOG_DIVISOR value 2500\nbench 9\n").err), standard);
}

TEST(Tune, DefaultBenchIsTheSignature) {
  EXPECT_EQ(benchTotal(runEngine(KORVANE_TUNE_PROGRAM, "bench\n").err), BENCH_SIGNATURE);
}

TEST(Tune, StandardProgramsDeclareNone) {
  for (const std::string& program : enginePrograms()) {
    const EngineRun run = runEngine(program, "uci\nsetoption name REVERSE_FUTILITY_MARGIN value 80\n");
    EXPECT_EQ(run.out.find("REVERSE_FUTILITY"), std::string::npos) << program;
    EXPECT_NE(run.out.find("info string Invalid option.\n"), std::string::npos) << program;
  }
}

}  // namespace
