// The trainer and the engine read one network alike: a network the trainer
// quantises and writes gives, once the engine has loaded it, the engine's
// integer output for every position, bucket choice included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "network.h"
#include "nnue/accumulator.h"
#include "nnue/network.h"
#include "nnue/training_record.h"
#include "uci/startup.h"

namespace {

// The positions of a few random games from the start.
std::vector<Board> gamePositions(int games, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<Board> boards;
  for (int g = 0; g < games; ++g) {
    Board board = parseFen(START_FEN);
    for (int ply = 0; ply < 120; ++ply) {
      const MoveList moves = legalMoves(board, board.sideToMove);
      if (moves.empty()) break;
      boards.push_back(board);
      makeMove(board, moves[int(rng() % uint64_t(moves.count))], board.sideToMove);
    }
  }
  return boards;
}

TEST(TrainerAndEngine, AgreeOnEveryOutput) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "korvane-agreement";
  std::filesystem::create_directories(dir);
  const std::vector<Board> boards = gamePositions(6, 5);
  ASSERT_GT(boards.size(), 300u);
  for (int buckets : {1, 8}) {
    FloatNetwork network = makeNetwork(256, buckets, uint64_t(11 + buckets));
    // Output weights as large as a trained network's, so that the output spreads.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<float> uniform(-0.3f, 0.3f);
    for (size_t i = size_t(768) * 256; i < network.params.size(); ++i) network.params[i] = uniform(rng);
    const QuantisedNetwork quantised = quantiseNetwork(network);
    const std::string path = (dir / ("net" + std::to_string(buckets) + ".kvnn")).string();
    std::string error;
    ASSERT_TRUE(writeNetworkFile(quantised, path, error)) << error;

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Network loaded;
    ASSERT_TRUE(parseNetwork(bytes.data(), bytes.size(), path, loaded, error)) << error;
    int spread = 0;
    for (const Board& board : boards) {
      const TrainingRecord record = packTrainingRecord(board, 0, RECORD_DRAW);
      const int trainer = quantisedForwardCp(quantised, record);
      EXPECT_EQ(referenceEvaluate(loaded, board), trainer) << toFen(board, false) << " buckets " << buckets;
      spread += trainer != 0;
    }
    EXPECT_GT(spread, int(boards.size()) / 2) << "the fixture scores too many positions 0";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  UciState state;
  initEngine(state);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
