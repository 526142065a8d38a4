// The tuning build: every search number a UCI option, its defaults the
// standard program's play; the standard programs declare none of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/bench_signature.h"
#include "support/engine_process.h"
#include "support/uci_lines.h"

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

// With the vote among threads a helper's move may be played: the output
// still ends with the line of the move played. That last line may be a
// bound: a move that failed high in an unfinished iteration is played too.
TEST(Tune, HelperVoteEndsWithTheLineOfTheMovePlayed) {
  EngineProcess engine = startEngine(KORVANE_TUNE_PROGRAM);
  sendLine(engine, "setoption name Threads value 4");
  sendLine(engine, "setoption name HELPER_VOTE value 1");
  const char* const positions[] = {"startpos", "fen r2q1rk1/pp2bppp/2n1bn2/2pp4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 9",
                                   "fen 8/5pk1/6p1/3R4/5P2/6PK/r7/8 b - - 0 40",
                                   "fen r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/R4R1K w - - 0 15"};
  for (int run = 0; run < 2; ++run)
    for (const char* position : positions) {
      SCOPED_TRACE(std::string(position) + ", run " + std::to_string(run));
      sendLine(engine, std::string("position ") + position);
      sendLine(engine, "go movetime 150");
      std::vector<std::string> lines;
      ASSERT_TRUE(readUntil(engine, "bestmove", lines, 20000));
      std::string lastPv;
      for (const std::string& l : lines)
        if (l.rfind("info depth ", 0) == 0 && l.find(" pv ") != std::string::npos)
          lastPv = l.substr(l.find(" pv ") + 4);
      std::istringstream pvWords(lastPv);
      std::string first;
      pvWords >> first;
      EXPECT_EQ(bestmoveOf(lines.back()), first) << lines.back();
    }
  sendLine(engine, "quit");
  EXPECT_EQ(waitExit(engine), 0);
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
