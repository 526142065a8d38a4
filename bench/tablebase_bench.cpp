// Tablebase probing speed: WDL probes per second once the tables are mapped,
// and the time of the first probe of a table, which maps and parses its file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/bitops.h"
#include "board/fen.h"
#include "tablebase/tablebase.h"
#include "uci/startup.h"

namespace {

std::string syzygyDir() {
  const char* fromEnvironment = std::getenv("KORVANE_SYZYGY_DIR");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : KORVANE_SYZYGY_DIR;
}

// Loading prints "Found N tablebases."; keep it out of the report.
void loadQuietly(const std::string& path) {
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  loadTablebases(path);
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(null);
  ::close(saved);
}

// The 4-piece positions of the probe vectors, in file order.
const std::vector<Board>& fourPiecePositions() {
  static const std::vector<Board> positions = [] {
    std::vector<Board> boards;
    std::ifstream in(std::string(KORVANE_TEST_DATA_DIR) + "/tb-probes.epd");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      const Board board = parseFen(line.substr(0, line.find(" wdl_table ")));
      if (popCount(allPieces(board)) == 4) boards.push_back(board);
    }
    return boards;
  }();
  return positions;
}

void WdlProbe(benchmark::State& state) {
  loadQuietly(syzygyDir());
  const std::vector<Board>& positions = fourPiecePositions();
  ProbeOutcome success = PROBE_FAILED;
  for (const Board& b : positions) probeWdl(b, success);  // maps every table first
  size_t next = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(probeWdl(positions[next], success));
    failures += success == 0;
    if (++next == positions.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["positions"] = double(positions.size());
  if (failures) state.SkipWithError("probes failed: are the tables there?");
}
BENCHMARK(WdlProbe);

// First probe after a fresh registry: maps the file, checks and parses it,
// then decodes one value. Arg 0: KQvKR (20 kB), arg 1: KRPvKR (16 MB).
void FirstWdlProbe(benchmark::State& state) {
  const Board board = parseFen(state.range(0) == 0 ? "8/8/2r5/3k4/8/8/8/KQ6 w - -" : "8/8/2r5/3k4/8/5P2/8/KR6 w - -");
  ProbeOutcome success = PROBE_FAILED;
  for (auto _ : state) {
    loadQuietly(syzygyDir());
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(probeWdl(board, success));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (success == 0) {
      state.SkipWithError("probe failed: is the table there?");
      break;
    }
  }
}
BENCHMARK(FirstWdlProbe)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  static UciState state;
  initEngine(state);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  loadQuietly("");
  return 0;
}
