// Static evaluation speed over fixed sets of middle-game and end-game
// positions, reached at start-up by deterministic random legal playouts from
// the test positions.
#include <benchmark/benchmark.h>

#include <vector>

#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "support/test_support.h"
#include "uci/startup.h"

namespace {

constexpr size_t POSITION_COUNT = 4000;

// Unrelated positions, one every four plies of many playouts: every call
// meets a board and attack-table entries that the previous calls did not.
std::vector<Board> scattered;
// Positions with all their children (one legal move later), in that order,
// as a search meets them at its leaves; from about a hundred varied bases.
std::vector<Board> siblings;

uint64_t seed = 0x2545F4914F6CDD1DULL;
uint64_t nextRandom() {
  seed ^= seed << 13;
  seed ^= seed >> 7;
  seed ^= seed << 17;
  return seed;
}

std::vector<std::string> startFens() {
  std::vector<std::string> fens;
  for (const std::string& line : readDataLines("perft.epd")) fens.push_back(line.substr(0, line.find(" ;")));
  for (const std::string& line : readDataLines("eval_positions.fen")) fens.push_back(line);
  return fens;
}

void buildPositions() {
  const std::vector<std::string> fens = startFens();
  std::vector<Board> bases;
  while (scattered.size() < POSITION_COUNT) {
    for (const std::string& fen : fens) {
      Board board = parseFen(fen);
      const int plies = 8 + int(nextRandom() % 72);
      for (int ply = 0; ply < plies; ++ply) {
        const MoveList moves = legalMoves(board, board.sideToMove);
        if (moves.count == 0) break;
        makeMove(board, moves[int(nextRandom() % uint64_t(moves.count))], board.sideToMove);
        if (ply % 4 == 3) scattered.push_back(board);
      }
      bases.push_back(board);
    }
  }
  scattered.resize(POSITION_COUNT);
  for (size_t i = 0; siblings.size() < POSITION_COUNT; i = (i + 7) % bases.size()) {
    const Board& base = bases[i];
    siblings.push_back(base);
    for (const Move move : legalMoves(base, base.sideToMove)) {
      Board child = base;
      makeMove(child, move, base.sideToMove);
      siblings.push_back(child);
    }
  }
  siblings.resize(POSITION_COUNT);
}

void run(benchmark::State& state, const std::vector<Board>& positions) {
  EvalWorkspace workspace;
  int64_t evaluations = 0;
  for (auto _ : state) {
    int sum = 0;
    for (const Board& board : positions) sum += evaluate(workspace, board);
    benchmark::DoNotOptimize(sum);
    evaluations += int64_t(positions.size());
  }
  state.counters["evals/s"] = benchmark::Counter(double(evaluations), benchmark::Counter::kIsRate);
}

void EvaluateSiblings(benchmark::State& state) { run(state, siblings); }
void EvaluateScattered(benchmark::State& state) { run(state, scattered); }
BENCHMARK(EvaluateSiblings)->Unit(benchmark::kMicrosecond);
BENCHMARK(EvaluateScattered)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  static UciState state;
  initEngine(state);
  buildPositions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
