// The tuning build: every search number a UCI option, its defaults the
// standard program's play; the standard programs declare none of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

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

// The README's table of tuning options, row by row as the program declares
// them: name, default and range, in the same order.
TEST(Tune, ReadmeTableMatchesTheDeclarations) {
  std::ifstream readme(KORVANE_README);
  ASSERT_TRUE(readme) << KORVANE_README;
  std::vector<std::string> documented;
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("### ", 0) == 0) {
      if (!documented.empty()) break;
      inSection = line == "### The tuning build (SPSA)";
    } else if (inSection && line.rfind("| ", 0) == 0 && line.rfind("| option ", 0) != 0) {
      std::istringstream cells(line);
      std::string bar, name, defaultValue, range;
      cells >> bar >> name >> bar >> defaultValue >> bar >> range;
      const size_t dots = range.find("..");
      documented.push_back("option name " + name + " type spin default " + defaultValue + " min " +
                           range.substr(0, dots) + " max " + range.substr(dots + 2));
    }
  }
  ASSERT_GT(documented.size(), 30u);

  // The tuning options follow the standard ones, which the standard program lists.
  const EngineRun standard = runEngine(enginePrograms()[0], "uci\n");
  std::vector<std::string> declared;
  std::istringstream lines(runEngine(KORVANE_TUNE_PROGRAM, "uci\n").out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("option name ", 0) == 0 && standard.out.find(line + "\n") == std::string::npos)
      declared.push_back(line);
  EXPECT_EQ(declared, documented);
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
