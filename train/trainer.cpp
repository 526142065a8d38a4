/*
 * Trains the network with AdamW on the squared error between sigmoid(output) and a blend of score
 * and game result. For each batch trainEpoch runs two parallel phases: the threads add gradients
 * into private workspace buffers, then applyStep merges the buffers, updates the parameters and
 * zeroes the buffers. pool.run returns after its workers are done, so the parameters are not
 * written while a forward pass reads them. Gradients, moments and parameters are flat arrays in
 * one shared order: feature weights, feature bias, output weights, output biases.
 */
#include "trainer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "nnue/features.h"
#include "simd.h"

namespace {

constexpr float BETA1 = 0.9f;
constexpr float BETA2 = 0.999f;
// Keeps the division in applyStep finite for a parameter that has had no gradient yet: 0 / (0 +
// 1e-8) is 0.
constexpr float EPSILON = 1e-8f;
constexpr float SCORE_SCALE = 400.0f;

inline float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The hidden width is a template parameter so that every loop over it has a
// known length.
template <int H>
struct Kernel {
  // The row loops work on 64 units at a time, held in eight registers.
  static_assert(H % 64 == 0, "the row loops take 64 units at a time");
  static constexpr int BLOCK = 64;

  // out = bias + the sum of the rows.
  static void addRows(float* out, const float* bias, const float* weights, const uint16_t* rows, int count) {
    using namespace simd;
    // Each block of 64 columns is summed over all rows before the next, so the running sums stay
    // in registers and out is stored once per block.
    for (int b = 0; b < H; b += BLOCK) {
      Vec sum[BLOCK / 8];
      for (int j = 0; j < BLOCK / 8; ++j) sum[j] = load(bias + b + 8 * j);
      for (int k = 0; k < count; ++k) {
        const float* row = weights + size_t(rows[k]) * H + b;
        for (int j = 0; j < BLOCK / 8; ++j) sum[j] = add(sum[j], load(row + 8 * j));
      }
      for (int j = 0; j < BLOCK / 8; ++j) store(out + b + 8 * j, sum[j]);
    }
  }

  // Adds delta to each of the rows.
  static void scatterAdd(float* gradient, const float* delta, const uint16_t* rows, int count) {
    using namespace simd;
    // An accumulator is a plain sum of rows, so every row in it receives the accumulator's own
    // gradient unchanged.
    for (int b = 0; b < H; b += BLOCK) {
      Vec d[BLOCK / 8];
      for (int j = 0; j < BLOCK / 8; ++j) d[j] = load(delta + b + 8 * j);
      for (int k = 0; k < count; ++k) {
        float* row = gradient + size_t(rows[k]) * H + b;
        for (int j = 0; j < BLOCK / 8; ++j) store(row + 8 * j, add(load(row + 8 * j), d[j]));
      }
    }
  }

  // The accumulators of one position and the network's output.
  static float forward(const float* params, int buckets, const PositionFeatures& features, float* us, float* them) {
    using namespace simd;
    const float* weights = params;
    const float* bias = params + size_t(NNUE_INPUTS) * H;
    addRows(us, bias, weights, features.us, features.count);
    addRows(them, bias, weights, features.them, features.count);
    // Each bucket owns 2 * H output weights, H for us and then H for them. With 768 inputs, H =
    // 256 and 8 buckets, the feature bias starts at 196608, bucket 3's weights at 196864 + 1536 =
    // 198400 and the output biases at 200960.
    const float* output = bias + H + size_t(features.bucket) * 2 * H;
    Vec sum0 = zero(), sum1 = zero();
    for (int i = 0; i < H; i += 8) {
      const Vec cUs = clamp01(load(us + i));
      const Vec cThem = clamp01(load(them + i));
      sum0 = mulAdd(mul(cUs, cUs), load(output + i), sum0);
      sum1 = mulAdd(mul(cThem, cThem), load(output + H + i), sum1);
    }
    return sum(add(sum0, sum1)) + bias[H + size_t(buckets) * 2 * H + features.bucket];
  }

  // Adds the gradient of sum (sigmoid(output) - target)^2 over records to
  // gradient; returns that sum.
  static double accumulate(const float* params, float* gradient, int buckets, const TrainingRecord* records,
                           size_t count, float wdl) {
    using namespace simd;
    // Reused for each record without clearing: forward overwrites us and them in full, and the
    // loop below does the same for dUs and dThem.
    alignas(64) float us[H], them[H], dUs[H], dThem[H];
    const size_t biasAt = size_t(NNUE_INPUTS) * H;
    const size_t outputAt = biasAt + H;
    const size_t outputBiasAt = outputAt + size_t(buckets) * 2 * H;
    double loss = 0;
    for (size_t r = 0; r < count; ++r) {
      const PositionFeatures features = positionFeatures(records[r], buckets);
      const float out = forward(params, buckets, features, us, them);
      const float p = sigmoid(out);
      const float error = p - trainingTarget(records[r], wdl);
      loss += double(error) * error;
      // Derivative of error^2 by the output, which is also the gradient of the bucket's output
      // bias. With out = 0 and target 1, p is 0.5, error is -0.5 and g is -0.25, so the descent
      // step raises the output.
      const float g = 2.0f * error * p * (1.0f - p);
      const float* output = params + outputAt + size_t(features.bucket) * 2 * H;
      float* gOutput = gradient + outputAt + size_t(features.bucket) * 2 * H;
      gradient[outputBiasAt + features.bucket] += g;
      // d(c^2)/dx = 2c inside (0, 1), 0 outside (c is 0 below).
      const Vec vg = broadcast(g), twoG = broadcast(2.0f * g);
      float* gBias = gradient + biasAt;
      for (int i = 0; i < H; i += 8) {
        const Vec xUs = load(us + i), xThem = load(them + i);
        const Vec cUs = clamp01(xUs), cThem = clamp01(xThem);
        store(gOutput + i, mulAdd(vg, mul(cUs, cUs), load(gOutput + i)));
        store(gOutput + H + i, mulAdd(vg, mul(cThem, cThem), load(gOutput + H + i)));
        // Only the upper end needs a mask: at or below 0 the factor cUs is already zero.
        const Vec du = whereBelowOne(xUs, mul(mul(twoG, load(output + i)), cUs));
        const Vec dt = whereBelowOne(xThem, mul(mul(twoG, load(output + H + i)), cThem));
        store(dUs + i, du);
        store(dThem + i, dt);
        // Both perspectives start from the same bias, so its gradient is the sum of the two
        // deltas.
        store(gBias + i, add(load(gBias + i), add(du, dt)));
      }
      scatterAdd(gradient, dUs, features.us, features.count);
      scatterAdd(gradient, dThem, features.them, features.count);
    }
    return loss;
  }

  static double loss(const float* params, int buckets, const TrainingRecord* records, size_t count, float wdl) {
    alignas(64) float us[H], them[H];
    double sum = 0;
    for (size_t r = 0; r < count; ++r) {
      const float out = forward(params, buckets, positionFeatures(records[r], buckets), us, them);
      const float error = sigmoid(out) - trainingTarget(records[r], wdl);
      sum += double(error) * error;
    }
    return sum;
  }
};

// Turns the run-time width into a compiled kernel. Any width other than 256 and 512 is treated as
// 1024, so callers must pass a supported width that matches the size of params.
double accumulateGradients(int hidden, const float* params, float* gradient, int buckets, const TrainingRecord* records,
                           size_t count, float wdl) {
  switch (hidden) {
    case 256: return Kernel<256>::accumulate(params, gradient, buckets, records, count, wdl);
    case 512: return Kernel<512>::accumulate(params, gradient, buckets, records, count, wdl);
    default: return Kernel<1024>::accumulate(params, gradient, buckets, records, count, wdl);
  }
}

double sumLoss(int hidden, const float* params, int buckets, const TrainingRecord* records, size_t count, float wdl) {
  switch (hidden) {
    case 256: return Kernel<256>::loss(params, buckets, records, count, wdl);
    case 512: return Kernel<512>::loss(params, buckets, records, count, wdl);
    default: return Kernel<1024>::loss(params, buckets, records, count, wdl);
  }
}

// The pieces of work the threads take one after another.
constexpr size_t RECORDS_PER_PIECE = 128;
constexpr size_t PARAMS_PER_PIECE = 16 * 512;

// Sums the threads' gradients over the parameters [first, last), divides by
// the batch size, applies AdamW and clears the buffers for the next batch.
void applyStep(FloatNetwork& network, OptimiserState& state, Workspace& workspace, size_t first, size_t last,
               float scale, float learningRate, float weightDecay) {
  // m and v start at zero, so their early averages are too small, and these factors make up for
  // it. At step 1 with gradient x, m is 0.1x and correction1 is 0.1, which gives back x. At step 0
  // both factors would be zero, so the step must be counted before this call.
  const float correction1 = 1.0f - std::pow(BETA1, float(state.step));
  const float correction2 = 1.0f - std::pow(BETA2, float(state.step));
  const float stepSize = learningRate / correction1;
  const float rootCorrection2 = std::sqrt(correction2);
  float* params = network.params.data();
  float* m = state.m.data();
  float* v = state.v.data();
  std::vector<float>& first0 = workspace.gradients[0];
  // Thread 0's buffer takes the sum. Concurrent calls get disjoint ranges, so no lock is needed.
  for (size_t t = 1; t < workspace.gradients.size(); ++t) {
    float* g = workspace.gradients[t].data();
    for (size_t i = first; i < last; ++i) first0[i] += g[i];
    std::fill(g + first, g + last, 0.0f);
  }
  float* g = first0.data();
  for (size_t i = first; i < last; ++i) {
    // The buffers hold a sum over records; scaling by 1 / batch makes it a mean, also for a short
    // last batch.
    const float gradient = g[i] * scale;
    g[i] = 0.0f;
    m[i] = BETA1 * m[i] + (1.0f - BETA1) * gradient;
    v[i] = BETA2 * v[i] + (1.0f - BETA2) * gradient * gradient;
    const float update = stepSize * m[i] / (std::sqrt(v[i]) / rootCorrection2 + EPSILON);
    // The decay shrinks the parameter directly instead of joining the gradient, so it is not
    // rescaled by v.
    const float decayed = params[i] * (1.0f - learningRate * weightDecay) - update;
    params[i] = std::min(std::max(decayed, -WEIGHT_LIMIT), WEIGHT_LIMIT);
  }
}

}  // namespace

OptimiserState makeOptimiserState(const FloatNetwork& network) {
  OptimiserState state;
  state.m.assign(network.params.size(), 0.0f);
  state.v.assign(network.params.size(), 0.0f);
  return state;
}

float trainingTarget(const TrainingRecord& record, float wdl) {
  // A wdl of 0 trains on the score alone, 1 on the result alone. For a won game at +900 and wdl
  // 0.3: 0.7 * 0.905 + 0.3 * 1 = 0.933.
  return (1.0f - wdl) * sigmoid(float(recordScoreStm(record)) / SCORE_SCALE) + wdl * recordResultStm(record);
}

// Takes the records in the order given, so shuffling is the caller's job. The returned mean adds
// up losses measured before each batch's own step, so it describes a changing network, not the
// final one.
double trainEpoch(FloatNetwork& network, OptimiserState& state, const TrainingRecord* records, size_t count,
                  const TrainSettings& settings, float learningRate, ThreadPool& pool, Workspace& workspace) {
  const int threads = pool.size();
  const size_t params = network.params.size();
  // Buffers of the right shape are reused without clearing, which works because applyStep leaves
  // them zeroed after each batch.
  if (workspace.gradients.size() != size_t(threads) || workspace.gradients[0].size() != params) {
    workspace.gradients.assign(size_t(threads), std::vector<float>(params, 0.0f));
    workspace.losses.assign(size_t(threads) * 8, 0.0);  // 8 apart: one cache line each
  }
  double total = 0;
  for (size_t start = 0; start < count; start += size_t(settings.batch)) {
    const size_t batch = std::min(size_t(settings.batch), count - start);
    const TrainingRecord* batchRecords = records + start;
    // Work is handed out in small pieces, so a thread that the machine
    // holds back does not hold the others back at the end of the batch.
    std::atomic<size_t> nextRecord{0};
    pool.run([&](int t) {
      double loss = 0;
      float* gradient = workspace.gradients[size_t(t)].data();
      // The counter may run past the end, which stops the loop. A batch of 300 gives pieces
      // starting at 0, 128 and 256, the last with 44 records; the next fetch returns 384.
      for (size_t first; (first = nextRecord.fetch_add(RECORDS_PER_PIECE)) < batch;) {
        const size_t last = std::min(batch, first + RECORDS_PER_PIECE);
        loss += accumulateGradients(network.hidden, network.params.data(), gradient, network.buckets,
                                    batchRecords + first, last - first, settings.wdl);
      }
      workspace.losses[size_t(t) * 8] = loss;
    });
    for (int t = 0; t < threads; ++t) total += workspace.losses[size_t(t) * 8];
    // Raised between the phases, while no worker is running, because every applyStep call of this
    // batch reads it.
    ++state.step;
    // Large pieces of parameters: few cache lines at their edges for two
    // threads to share.
    std::atomic<size_t> nextParam{0};
    pool.run([&](int) {
      for (size_t first; (first = nextParam.fetch_add(PARAMS_PER_PIECE)) < params;)
        applyStep(network, state, workspace, first, std::min(params, first + PARAMS_PER_PIECE), 1.0f / float(batch),
                  learningRate, settings.weightDecay);
    });
  }
  return count ? total / double(count) : 0.0;
}

// Adds the sum, not the mean, to what gradient already holds, so the caller sizes and zeroes it
// first.
double addLossGradient(const FloatNetwork& network, const TrainingRecord* records, size_t count, float wdl,
                       std::vector<float>& gradient) {
  return accumulateGradients(network.hidden, network.params.data(), gradient.data(), network.buckets, records, count,
                             wdl);
}

double meanLoss(const FloatNetwork& network, const TrainingRecord* records, size_t count, float wdl, ThreadPool& pool) {
  if (count == 0) return 0.0;
  std::vector<double> sums(size_t(pool.size()) * 8, 0.0);
  std::atomic<size_t> next{0};
  pool.run([&](int t) {
    double sum = 0;
    for (size_t first; (first = next.fetch_add(RECORDS_PER_PIECE)) < count;)
      sum += sumLoss(network.hidden, network.params.data(), network.buckets, records + first,
                     std::min(count, first + RECORDS_PER_PIECE) - first, wdl);
    sums[size_t(t) * 8] = sum;
  });
  double total = 0;
  for (int t = 0; t < pool.size(); ++t) total += sums[size_t(t) * 8];
  return total / double(count);
}

namespace {

constexpr char CHECKPOINT_MAGIC[4] = {'K', 'V', 'T', 'C'};
constexpr uint32_t CHECKPOINT_VERSION = 1;

struct CheckpointHeader {
  char magic[4];
  uint32_t version;
  uint32_t hidden;
  uint32_t buckets;
  uint32_t epochsDone;
  uint32_t reserved;
  uint64_t seed;
  uint64_t step;
};
// The header is written as raw memory. Its six 4-byte fields take 24 bytes, so the two 8-byte
// fields follow without a gap.
static_assert(sizeof(CheckpointHeader) == 40, "the checkpoint header has no padding");

}  // namespace

// The checkpoint is this machine's floats as they are in memory: it is only
// read back by this program.
bool writeCheckpoint(const Checkpoint& checkpoint, const std::string& path, std::string& error) {
  CheckpointHeader header{};
  std::memcpy(header.magic, CHECKPOINT_MAGIC, 4);
  header.version = CHECKPOINT_VERSION;
  header.hidden = uint32_t(checkpoint.network.hidden);
  header.buckets = uint32_t(checkpoint.network.buckets);
  header.epochsDone = checkpoint.epochsDone;
  header.seed = checkpoint.seed;
  header.step = checkpoint.state.step;
  // Writing beside the target and renaming at the end keeps an earlier checkpoint at path intact
  // if a write fails.
  const std::string temporary = path + ".partial";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::vector<float>* array : {&checkpoint.network.params, &checkpoint.state.m, &checkpoint.state.v})
    file.write(reinterpret_cast<const char*>(array->data()), std::streamsize(array->size() * sizeof(float)));
  // Closing first flushes the buffer, so a late write error still shows in the check below.
  file.close();
  if (!file || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write the checkpoint " + path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool readCheckpoint(const std::string& path, Checkpoint& checkpoint, std::string& error) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot open the checkpoint " + path;
    return false;
  }
  const std::streamoff bytes = file.tellg();
  file.seekg(0);
  CheckpointHeader header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  // The shape is checked before it is used to compute a size.
  if (!file || std::memcmp(header.magic, CHECKPOINT_MAGIC, 4) != 0 || header.version != CHECKPOINT_VERSION ||
      !isSupportedHidden(int(header.hidden)) || !isSupportedBuckets(int(header.buckets))) {
    error = path + " is not a checkpoint of this trainer";
    return false;
  }
  const size_t count = parameterCount(int(header.hidden), int(header.buckets));
  // Three arrays follow the header: parameters, m and v. For width 256, 8 buckets and 768 inputs
  // that is 40 + 3 * 200968 * 4 = 2411656 bytes.
  if (bytes != std::streamoff(sizeof header + 3 * count * sizeof(float))) {
    error = path + ": truncated or oversized checkpoint";
    return false;
  }
  // Up to here checkpoint is untouched; a read failure below leaves it partly filled, so its
  // contents count only when this returns true.
  checkpoint.network.hidden = int(header.hidden);
  checkpoint.network.buckets = int(header.buckets);
  checkpoint.epochsDone = header.epochsDone;
  checkpoint.seed = header.seed;
  checkpoint.state.step = header.step;
  for (std::vector<float>* array : {&checkpoint.network.params, &checkpoint.state.m, &checkpoint.state.v}) {
    array->resize(count);
    file.read(reinterpret_cast<char*>(array->data()), std::streamsize(count * sizeof(float)));
  }
  if (!file) {
    error = "cannot read the checkpoint " + path;
    return false;
  }
  return true;
}
