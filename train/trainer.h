// Training: mini-batch gradients over the threads of a pool, reduced and
// applied with AdamW; the float checkpoint that lets a run continue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "network.h"
#include "thread_pool.h"

struct TrainSettings {
  float wdl = 0.0f;  // share of the game result in the target
  float weightDecay = 0.01f;
  int batch = 16384;
};

constexpr float WEIGHT_LIMIT = 1.98f;

// AdamW's moments, one per parameter, and the number of steps taken.
struct OptimiserState {
  std::vector<float> m, v;
  uint64_t step = 0;
};
OptimiserState makeOptimiserState(const FloatNetwork& network);

// The target of a record: (1 - wdl) x sigmoid(score / 400) + wdl x result,
// both for the side to move.
float trainingTarget(const TrainingRecord& record, float wdl);

// Per-thread gradient buffers, kept between batches.
struct Workspace {
  std::vector<std::vector<float>> gradients;
  std::vector<double> losses;
};

// One pass over records in batches: returns the mean loss over the pass,
// measured before each batch's step.
double trainEpoch(FloatNetwork& network, OptimiserState& state, const TrainingRecord* records, size_t count,
                  const TrainSettings& settings, float learningRate, ThreadPool& pool, Workspace& workspace);

// Adds the gradient of the summed loss over records to gradient (sized as
// the parameters); returns the summed loss. On the calling thread.
double addLossGradient(const FloatNetwork& network, const TrainingRecord* records, size_t count, float wdl,
                       std::vector<float>& gradient);

// Mean of (sigmoid(output) - target)^2 over records.
double meanLoss(const FloatNetwork& network, const TrainingRecord* records, size_t count, float wdl, ThreadPool& pool);

// The checkpoint: the network, the optimiser state and the epochs done.
struct Checkpoint {
  FloatNetwork network;
  OptimiserState state;
  uint32_t epochsDone = 0;
  uint64_t seed = 0;
};
bool writeCheckpoint(const Checkpoint& checkpoint, const std::string& path, std::string& error);
bool readCheckpoint(const std::string& path, Checkpoint& checkpoint, std::string& error);
