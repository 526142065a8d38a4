// The trainer: features and targets, the float and integer forward passes,
// the network file, a short training run and the program's refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/fen_placement.h"
#include "dataset.h"
#include "network.h"
#include "nnue/network_file.h"
#include "thread_pool.h"
#include "trainer.h"

namespace {

namespace fs = std::filesystem;

// Packs a position given as the board field of a FEN (castling rooks are
// plain rooks here), per the record layout.
TrainingRecord packRecord(const std::string& placement, int sideToMove, int whiteScore, int whiteResult) {
  std::array<int, 64> code;
  code.fill(-1);
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const int type = int(std::string("pnbrqk").find(char(std::tolower(c))));
      code[size_t(rank * 8 + file++)] = type | (std::islower(c) ? 8 : 0);
    }
  }
  TrainingRecord record{};
  int n = 0;
  for (int square = 0; square < 64; ++square) {
    if (code[size_t(square)] < 0) continue;
    record.occupancy |= uint64_t(1) << square;
    record.pieces[n / 2] = uint8_t(record.pieces[n / 2] | code[size_t(square)] << (4 * (n & 1)));
    ++n;
  }
  record.stmEp = uint8_t(sideToMove << 7 | RECORD_NO_EP);
  record.fullmove = 1;
  record.score = int16_t(whiteScore);
  record.result = uint8_t(whiteResult);
  return record;
}

// The same position with the board turned round and the colours exchanged.
TrainingRecord mirrorRecord(const TrainingRecord& record) {
  std::array<int, 64> code;
  code.fill(-1);
  forEachRecordPiece(record,
                     [&](int square, int colour, int type) { code[size_t(square ^ 56)] = type | (colour ? 0 : 8); });
  std::string placement;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const int c = code[size_t(rank * 8 + file)];
      placement += c < 0 ? '1' : (c & 8) ? "pnbrqk"[c & 7] : "PNBRQK"[c & 7];
    }
    if (rank) placement += '/';
  }
  return packRecord(placement, recordSideToMove(record) ^ 1, -record.score, 2 - record.result);
}

// Random positions scored by material (pawn 100, knight and bishop 300, rook
// 500, queen 900) from White's view, the result following the score.
std::vector<TrainingRecord> materialPositions(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const int values[5] = {100, 300, 300, 500, 900};
  std::vector<TrainingRecord> records;
  while (records.size() < count) {
    std::string board(64, '.');
    auto place = [&](char piece) {
      for (;;) {
        const size_t square = rng() % 64;
        if (board[square] == '.' && !((piece == 'P' || piece == 'p') && (square < 8 || square >= 56))) {
          board[square] = piece;
          return;
        }
      }
    };
    place('K');
    place('k');
    int balance = 0;
    const int extra = int(rng() % 14);
    for (int i = 0; i < extra; ++i) {
      const int type = int(rng() % 5);
      const bool black = rng() & 1;
      place(black ? "pnbrq"[type] : "PNBRQ"[type]);
      balance += black ? -values[type] : values[type];
    }
    const int result = balance > 150 ? 2 : balance < -150 ? 0 : 1;
    records.push_back(packRecord(fenPlacement(board.data()), int(rng() & 1), std::clamp(balance, -2000, 2000), result));
  }
  return records;
}

fs::path scratchDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("korvane-train-test-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void writeRecords(const fs::path& path, const std::vector<TrainingRecord>& records) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TrainingRecord)));
}

// Runs the program with arguments; returns its exit status and fills output
// with what it wrote on both streams.
int runTrainer(const std::string& arguments, std::string& output) {
  const std::string command = std::string(KORVANE_TRAIN_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  output.clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A network whose biases are not zero, so every term of the forward pass counts.
FloatNetwork fixtureNetwork(int hidden, int buckets, uint64_t seed) {
  FloatNetwork network = makeNetwork(hidden, buckets, seed);
  std::mt19937_64 rng(seed + 1);
  std::uniform_real_distribution<float> uniform(-0.3f, 0.3f);
  float* params = network.params.data();
  for (size_t i = size_t(768) * hidden; i < network.params.size(); ++i) params[i] = uniform(rng);
  return network;
}

}  // namespace

TEST(TrainFeatures, TheSideToMoveSeesTheSameAsItsMirror) {
  // Turning the board round, exchanging colours and the side to move is the
  // same position for the network: same features, bucket, target and output.
  const FloatNetwork network = fixtureNetwork(256, 8, 3);
  for (const TrainingRecord& record : materialPositions(200, 11)) {
    const TrainingRecord mirrored = mirrorRecord(record);
    const PositionFeatures a = positionFeatures(record, 8), b = positionFeatures(mirrored, 8);
    ASSERT_EQ(a.count, b.count);
    ASSERT_EQ(a.bucket, b.bucket);
    std::vector<uint16_t> usA(a.us, a.us + a.count), usB(b.us, b.us + b.count);
    std::vector<uint16_t> themA(a.them, a.them + a.count), themB(b.them, b.them + b.count);
    std::sort(usA.begin(), usA.end());
    std::sort(usB.begin(), usB.end());
    std::sort(themA.begin(), themA.end());
    std::sort(themB.begin(), themB.end());
    ASSERT_EQ(usA, usB);
    ASSERT_EQ(themA, themB);
    ASSERT_EQ(trainingTarget(record, 0.3f), trainingTarget(mirrored, 0.3f));
    // Equal up to the order of the float additions.
    ASSERT_NEAR(floatForward(network, record), floatForward(network, mirrored), 1e-5);
  }
}

TEST(TrainFeatures, TargetsAreForTheSideToMove) {
  // White a queen up (score +900 for White, White won): good for White to
  // move, bad for Black to move.
  const TrainingRecord white = packRecord("4k3/8/8/8/8/8/8/3QK3", 0, 900, 2);
  const TrainingRecord black = packRecord("4k3/8/8/8/8/8/8/3QK3", 1, 900, 2);
  const float sig = 1.0f / (1.0f + std::exp(-900.0f / 400.0f));
  EXPECT_NEAR(trainingTarget(white, 0.0f), sig, 1e-6);
  EXPECT_NEAR(trainingTarget(black, 0.0f), 1.0f - sig, 1e-6);
  EXPECT_FLOAT_EQ(trainingTarget(white, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(trainingTarget(black, 1.0f), 0.0f);
  EXPECT_NEAR(trainingTarget(black, 0.3f), 0.7f * (1.0f - sig), 1e-6);
  // 3 pieces: bucket 0 of 8; the lone kings with all 32 pieces would be 7.
  EXPECT_EQ(positionFeatures(white, 8).bucket, 0);
  EXPECT_EQ(positionFeatures(packRecord("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 0, 0, 1), 8).bucket, 7);
}

TEST(TrainNetwork, IntegerForwardPassMatchesTheFloatOne) {
  // Against the float pass over the rounded weights the integer pass differs
  // only by its truncating divisions: under 1 centipawn from the last one and
  // 400 / (255 x 64) from the division by 255. Against the float
  // network itself the rounding of every weight adds up to a few centipawns
  // on this fixture, whose output weights (up to 0.3) are as large as a
  // trained network's.
  for (int buckets : {1, 8}) {
    for (int hidden : {256, 1024}) {
      const FloatNetwork network = fixtureNetwork(hidden, buckets, uint64_t(hidden + buckets));
      const QuantisedNetwork quantised = quantiseNetwork(network);
      FloatNetwork rounded = network;
      size_t i = 0;
      for (int16_t w : quantised.featureWeights) rounded.params[i++] = float(w) / 255.0f;
      for (int16_t w : quantised.featureBias) rounded.params[i++] = float(w) / 255.0f;
      for (int16_t w : quantised.outputWeights) rounded.params[i++] = float(w) / 64.0f;
      for (int32_t w : quantised.outputBias) rounded.params[i++] = float(w) / (255.0f * 64.0f);
      double totalError = 0, largest = 0, largestRounded = 0, spread = 0;
      const std::vector<TrainingRecord> records = materialPositions(300, 5);
      for (const TrainingRecord& record : records) {
        const int cp = quantisedForwardCp(quantised, record);
        const double error = std::abs(cp - 400.0 * floatForward(network, record));
        largestRounded = std::max(largestRounded, std::abs(cp - 400.0 * floatForward(rounded, record)));
        totalError += error;
        largest = std::max(largest, error);
        spread += std::abs(cp);
      }
      EXPECT_LT(largestRounded, 1.0 + 400.0 / (255 * 64)) << hidden << " x " << buckets;
      EXPECT_LE(largest, 40.0) << hidden << " x " << buckets;
      EXPECT_LE(totalError / double(records.size()), 8.0) << hidden << " x " << buckets;
      EXPECT_GE(spread / double(records.size()), 50.0) << "the fixture network scores too close to zero";
    }
  }
}

TEST(TrainNetwork, FileHasTheFormatsSizeAndReadsBack) {
  const fs::path dir = scratchDirectory("file");
  for (auto [hidden, buckets] : {std::pair{256, 1}, std::pair{512, 8}}) {
    const QuantisedNetwork written = quantiseNetwork(fixtureNetwork(hidden, buckets, 9));
    const std::string path = (dir / "net.kvnn").string();
    std::string error;
    ASSERT_TRUE(writeNetworkFile(written, path, error)) << error;
    ASSERT_EQ(fs::file_size(path), networkFileSize(uint32_t(hidden), uint32_t(buckets)));
    QuantisedNetwork read;
    ASSERT_TRUE(readNetworkFile(path, read, error)) << error;
    EXPECT_EQ(read.hidden, uint32_t(hidden));
    EXPECT_EQ(read.buckets, uint32_t(buckets));
    EXPECT_EQ(read.featureWeights, written.featureWeights);
    EXPECT_EQ(read.featureBias, written.featureBias);
    EXPECT_EQ(read.outputWeights, written.outputWeights);
    EXPECT_EQ(read.outputBias, written.outputBias);
    // The header as the engine reads it.
    std::ifstream file(path, std::ios::binary);
    NetworkHeader header;
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    EXPECT_EQ(std::string(header.magic, 4), "KVNN");
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.inputScale, 255);
    EXPECT_EQ(header.outputScale, 64);
    EXPECT_EQ(header.evalScale, 400);
    EXPECT_EQ(header.reserved, 0u);
  }
  // A cut or padded file is refused.
  const std::string path = (dir / "net.kvnn").string();
  for (int delta : {-1, 2}) {
    fs::copy_file(path, dir / "changed.kvnn", fs::copy_options::overwrite_existing);
    fs::resize_file(dir / "changed.kvnn", uintmax_t(int64_t(fs::file_size(path)) + delta));
    QuantisedNetwork read;
    std::string error;
    EXPECT_FALSE(readNetworkFile((dir / "changed.kvnn").string(), read, error));
    EXPECT_NE(error.find("bytes where the header needs"), std::string::npos) << error;
  }
  fs::remove_all(dir);
}

TEST(TrainRun, GradientMatchesFiniteDifferences) {
  // Every group of parameters: feature weights of both perspectives' rows,
  // feature bias, output weights of both halves and every bucket, output bias.
  FloatNetwork network = fixtureNetwork(256, 8, 17);
  const std::vector<TrainingRecord> records = materialPositions(64, 23);
  ThreadPool pool(1);
  std::vector<float> gradient(network.params.size(), 0.0f);
  addLossGradient(network, records.data(), records.size(), 0.3f, gradient);
  const double n = double(records.size());
  const size_t featureBias = size_t(768) * 256, outputWeights = featureBias + 256,
               outputBias = outputWeights + 8 * 2 * 256;
  const std::pair<size_t, size_t> groups[] = {
      {0, featureBias}, {featureBias, outputWeights}, {outputWeights, outputBias}, {outputBias, outputBias + 8}};
  std::mt19937_64 rng(5);
  for (const auto& [first, last] : groups) {
    int large = 0;
    for (int pick = 0; pick < 24; ++pick) {
      // Feature weights of pieces on the board, so that most picks count.
      size_t i = first + rng() % (last - first);
      if (first == 0) {
        const PositionFeatures features = positionFeatures(records[rng() % records.size()], 8);
        i = size_t(features.us[rng() % size_t(features.count)]) * 256 + rng() % 256;
      }
      const float original = network.params[i];
      const float h = 2e-3f;
      network.params[i] = original + h;
      const double up = meanLoss(network, records.data(), records.size(), 0.3f, pool) * n;
      network.params[i] = original - h;
      const double down = meanLoss(network, records.data(), records.size(), 0.3f, pool) * n;
      network.params[i] = original;
      const double numeric = (up - down) / (2 * h);
      EXPECT_NEAR(gradient[i], numeric, 0.05 * std::abs(numeric) + 2e-4) << "parameter " << i;
      large += std::abs(numeric) > 2e-3;
    }
    EXPECT_GE(large, 8) << "too few parameters with a gradient in [" << first << ", " << last << ")";
  }
}

TEST(TrainRun, TrainingLowersTheLossOnAFixture) {
  std::vector<TrainingRecord> records = materialPositions(24000, 21);
  const size_t validation = 2000;
  FloatNetwork network = makeNetwork(256, 8, 4);
  OptimiserState state = makeOptimiserState(network);
  ThreadPool pool(3);
  Workspace workspace;
  TrainSettings settings;
  settings.batch = 512;
  const double before = meanLoss(network, records.data(), validation, settings.wdl, pool);
  double firstEpoch = 0, lastEpoch = 0;
  for (int epoch = 0; epoch < 4; ++epoch) {
    shuffleRecords(records.data() + validation, records.data() + records.size(), uint64_t(epoch));
    lastEpoch = trainEpoch(network, state, records.data() + validation, records.size() - validation, settings, 0.005f,
                           pool, workspace);
    if (epoch == 0) firstEpoch = lastEpoch;
  }
  const double after = meanLoss(network, records.data(), validation, settings.wdl, pool);
  EXPECT_LT(after, 0.4 * before) << "validation loss " << before << " -> " << after;
  EXPECT_LT(lastEpoch, firstEpoch);
  for (float w : network.params) ASSERT_LE(std::abs(w), WEIGHT_LIMIT);
  // The quantised network has learnt material, for the side to move.
  const QuantisedNetwork quantised = quantiseNetwork(network);
  EXPECT_GT(quantisedForwardCp(quantised, packRecord("4k3/8/8/8/8/8/8/3QK3", 0, 0, 1)), 300);
  EXPECT_LT(quantisedForwardCp(quantised, packRecord("4k3/8/8/8/8/8/8/3QK3", 1, 0, 1)), -300);
  EXPECT_LT(std::abs(quantisedForwardCp(quantised, packRecord("3qk3/8/8/8/8/8/8/3QK3", 0, 0, 1))), 150);
  // The thread count changes only the order of float additions.
  EXPECT_EQ(state.step, 4 * ((records.size() - validation + 511) / 512));
}

TEST(TrainRun, ProgramWritesEveryEpochAndResumes) {
  const fs::path dir = scratchDirectory("program");
  writeRecords(dir / "a.bin", materialPositions(3000, 1));
  writeRecords(dir / "b.bin", materialPositions(1000, 2));
  const std::string data = "--data " + (dir / "a.bin").string() + " " + (dir / "b.bin").string();
  std::string output;
  ASSERT_EQ(runTrainer(data + " --out " + (dir / "net.kvnn").string() +
                           " --epochs 2 --batch 256 --threads 2 --val-share 0.1 --buckets 8",
                       output),
            0)
      << output;
  EXPECT_NE(output.find("3600 training and 400 validation records"), std::string::npos) << output;
  EXPECT_NE(output.find("epoch 2/2"), std::string::npos) << output;
  for (const char* name : {"net.kvnn", "net-epoch1.kvnn", "net-epoch2.kvnn"}) {
    QuantisedNetwork read;
    std::string error;
    EXPECT_TRUE(readNetworkFile((dir / name).string(), read, error)) << error;
    EXPECT_EQ(read.buckets, 8u);
  }
  // Resuming after the first epoch runs only the second, with the
  // checkpoint's shape, and ends with the same file size.
  ASSERT_EQ(runTrainer(data + " --out " + (dir / "resumed.kvnn").string() + " --resume " +
                           (dir / "net-epoch1.ckpt").string() + " --epochs 2 --batch 256 --threads 2",
                       output),
            0)
      << output;
  EXPECT_EQ(output.find("epoch 1/2"), std::string::npos) << output;
  EXPECT_NE(output.find("epoch 2/2"), std::string::npos) << output;
  EXPECT_EQ(fs::file_size(dir / "resumed.kvnn"), networkFileSize(256, 8));
  fs::remove_all(dir);
}

TEST(TrainRun, ProgramRefusesBadInput) {
  const fs::path dir = scratchDirectory("refusals");
  writeRecords(dir / "good.bin", materialPositions(100, 1));
  {
    std::ofstream odd(dir / "odd.bin", std::ios::binary);
    odd << std::string(33, '\0');
  }
  writeRecords(dir / "one.bin", materialPositions(1, 1));
  const std::string good = (dir / "good.bin").string(), out = " --out " + (dir / "x.kvnn").string();
  const std::pair<std::string, std::string> cases[] = {
      {"--data " + (dir / "odd.bin").string() + out, "33 bytes is not a whole number of 32-byte training records"},
      {"--data " + (dir / "missing.bin").string() + out, "cannot open the data file"},
      {"--data " + good, "no --out given"},
      {out, "no --data given"},
      {"--data " + good + out + " --hidden 300", "--hidden takes 256, 512 or 1024"},
      {"--data " + good + out + " --buckets 4", "--buckets takes 1 or 8"},
      {"--data " + good + out + " --lr fast", "--lr takes a number"},
      {"--data " + good + out + " --epochs 0", "--epochs takes a whole number"},
      {"--data " + good + out + " --frobnicate", "unknown option '--frobnicate'"},
      {"--data " + (dir / "one.bin").string() + out + " --val-share 0.5", "no training records"},
      {"--data " + good + out + " --resume " + good, "is not a checkpoint of this trainer"},
  };
  for (const auto& [arguments, message] : cases) {
    std::string output;
    EXPECT_EQ(runTrainer(arguments, output), 1) << arguments;
    EXPECT_NE(output.find(message), std::string::npos) << arguments << "\n" << output;
  }
  EXPECT_FALSE(fs::exists(dir / "x.kvnn"));
  fs::remove_all(dir);
}
