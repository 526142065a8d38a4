// Perft speed from the start position (copy-make, make-and-test, every leaf made).
#include <benchmark/benchmark.h>

#include "movegen/perft.h"
#include "uci/startup.h"

static void PerftStart5(benchmark::State& state) {
  uint64_t nodes = 0;
  for (auto _ : state) {
    uint64_t captures = 0;
    nodes += perft(startPosition, WHITE, 5, captures);
  }
  state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(PerftStart5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  static UciState state;
  initEngine(state);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
