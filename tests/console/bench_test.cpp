// bench through the built programs: the report, the deterministic node total
// of both programs, and the command-line form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "support/bench_signature.h"
#include "support/engine_process.h"

namespace {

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
      EXPECT_EQ(r.out.rfind(KORVANE_BANNER "\n", 0), 0u);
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
  // bench searches one line whatever MultiPV says.
  const EngineRun console = runEngine(program, "setoption name MultiPV value 3\nbench 5\nbench x\nboard\n");
  EXPECT_EQ(benchNodes(console.err), commandLine);
  EXPECT_NE(console.out.find("info string bench needs a depth from 1 to 64\n"), std::string::npos);
  // After bench the current position is the initial one again.
  EXPECT_NE(console.err.find("8|rnbqkbnr|"), std::string::npos);
  // A capitalised argument is not the benchmark: the command loop starts.
  const EngineRun notBench = runEngine(program, "isready\n", {"Bench"});
  EXPECT_EQ(notBench.out, KORVANE_BANNER "\nreadyok\n");
}

// Testing frameworks read a bench as OpenBench does: standard output and
// error together, lines from the last up, every character but letters,
// digits and spaces turned into a space, and the first match of "nodes N",
// "N nodes" or "nodes searched N", and of "nps N", "N nps" or "nodes second
// N". Whether the words are matched in any case or only in lower case, and
// whatever order the alternatives are tried in, the totals must be found.
TEST(Bench, FrameworksFindTheTotalsInTheOutput) {
  for (const std::string& program : enginePrograms()) {
    FILE* pipe = popen((program + " bench 4 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    const size_t at = output.find("Nodes : ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string nodes = output.substr(at + 8, output.find('\n', at) - at - 8);
    const size_t npsAt = output.find("NPS   : ");
    const std::string nps = output.substr(npsAt + 8, output.find('\n', npsAt) - npsAt - 8);

    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      for (char& c : line)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') c = ' ';
      lines.push_back(line);
    }
    for (bool anyCase : {false, true})
      for (bool reversed : {false, true}) {
        // The patterns as text around a number: "nodes N" is the word, one
        // space, then digits; "N nodes" digits, one space, the word.
        struct Pattern {
          const char* before;
          const char* after;
        };
        std::vector<Pattern> nodePatterns = {{"nodes ", ""}, {"", " nodes"}, {"nodes searched ", ""}};
        std::vector<Pattern> npsPatterns = {{"nps ", ""}, {"", " nps"}, {"nodes second ", ""}};
        if (reversed) {
          std::reverse(nodePatterns.begin(), nodePatterns.end());
          std::reverse(npsPatterns.begin(), npsPatterns.end());
        }
        auto numberAt = [](const std::string& line, const Pattern& p) {
          const std::string before = p.before, after = p.after;
          for (size_t i = 0; i < line.size(); ++i) {
            if (line.compare(i, before.size(), before) != 0) continue;
            size_t end = i + before.size(), start = end;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
            if (before.empty() && start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) continue;
            if (end > start && line.compare(end, after.size(), after) == 0) return line.substr(start, end - start);
          }
          return std::string();
        };
        auto find = [&](const std::vector<Pattern>& patterns) {
          for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            std::string text = *line;
            if (anyCase)
              for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
            for (const Pattern& pattern : patterns) {
              const std::string number = numberAt(text, pattern);
              if (!number.empty()) return number;
            }
          }
          return std::string();
        };
        EXPECT_EQ(find(nodePatterns), nodes) << program << (anyCase ? " any case" : " lower case");
        EXPECT_EQ(find(npsPatterns), nps) << program << (anyCase ? " any case" : " lower case");
      }
  }
}

}  // namespace
