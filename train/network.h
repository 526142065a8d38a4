// The network being trained, in floating point, and its quantised form as
// the engine reads it.
//
// Inputs: the 768 features of each side's point of view (nnue/features.h).
// Hidden layer: H units per side, the feature weights shared by both sides;
// activation SCReLU, clamp(x, 0, 1) squared. Output: one value per output
// bucket, the side to move's H activations times weights 0 .. H - 1 plus the
// other side's times weights H .. 2H - 1 plus a bias. The output is the
// score in units of 400 centipawns for the side to move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nnue/training_record.h"

// The hidden widths the network file and the engine support.
bool isSupportedHidden(int hidden);
bool isSupportedBuckets(int buckets);

// The inputs of one position: the active features from the side to move's
// point of view (us) and from the other side's (them), and its output bucket.
struct PositionFeatures {
  int count;
  int bucket;
  uint16_t us[32];
  uint16_t them[32];
};

// False for a record the trainer cannot read: more than 32 pieces, an
// unknown piece code, or a result other than 0, 1 and 2.
bool recordIsUsable(const TrainingRecord& record);
PositionFeatures positionFeatures(const TrainingRecord& record, int buckets);

// The score and result of a record from the side to move's point of view:
// centipawns, and 1 win, 0.5 draw, 0 loss.
int recordScoreStm(const TrainingRecord& record);
float recordResultStm(const TrainingRecord& record);

// All parameters in one array: feature weights [768][H], feature bias [H],
// output weights [B][2H], output bias [B].
struct FloatNetwork {
  int hidden = 0;
  int buckets = 0;
  std::vector<float> params;

  const float* featureWeights() const { return params.data(); }
  const float* featureBias() const { return params.data() + size_t(768) * hidden; }
  const float* outputWeights() const { return featureBias() + hidden; }
  const float* outputBias() const { return outputWeights() + size_t(buckets) * 2 * hidden; }
};

size_t parameterCount(int hidden, int buckets);
// Small random feature and output weights (seeded), zero biases.
FloatNetwork makeNetwork(int hidden, int buckets, uint64_t seed);

// The float forward pass: the network's output (not yet times 400).
float floatForward(const FloatNetwork& network, const TrainingRecord& record);

struct QuantisedNetwork {
  uint32_t hidden = 0;
  uint32_t buckets = 0;
  std::vector<int16_t> featureWeights;  // [768][H], x QA
  std::vector<int16_t> featureBias;     // [H], x QA
  std::vector<int16_t> outputWeights;   // [B][2H], x QB
  std::vector<int32_t> outputBias;      // [B], x QA x QB
};

QuantisedNetwork quantiseNetwork(const FloatNetwork& network);

// The engine's integer forward pass: the score in centipawns for the side to
// move.
int quantisedForwardCp(const QuantisedNetwork& network, const TrainingRecord& record);

// The network file (nnue/network_file.h). False with a message on failure.
bool writeNetworkFile(const QuantisedNetwork& network, const std::string& path, std::string& error);
bool readNetworkFile(const std::string& path, QuantisedNetwork& network, std::string& error);
