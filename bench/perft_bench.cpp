// Perft speed (the last ply counted, the others made): the start position,
// a standard middle game and a Chess960 position.
#include <benchmark/benchmark.h>

#include "board/fen.h"
#include "movegen/perft.h"
#include "uci/startup.h"

// Perft of `board` to `depth`, reported as nodes a second.
static void runPerft(benchmark::State& state, const Board& board, int depth) {
  uint64_t nodes = 0;
  for (auto _ : state) {
    uint64_t captures = 0;
    nodes += perft(board, board.sideToMove, depth, captures);
  }
  state.counters["nodes/s"] = benchmark::Counter(double(nodes), benchmark::Counter::kIsRate);
}

static void PerftStart5(benchmark::State& state) { runPerft(state, startPosition, 5); }
BENCHMARK(PerftStart5)->Unit(benchmark::kMillisecond);

// The first Chess960 position of the test data: rooks on f1 and h1, king on g1.
static void PerftChess960Depth5(benchmark::State& state) {
  runPerft(state, parseFen("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 0 1", true), 5);
}
BENCHMARK(PerftChess960Depth5)->Unit(benchmark::kMillisecond);

// A standard position full of castling, pins and en passant, for comparison.
static void PerftKiwipeteDepth4(benchmark::State& state) {
  runPerft(state, parseFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), 4);
}
BENCHMARK(PerftKiwipeteDepth4)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  static UciState state;
  initEngine(state);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
