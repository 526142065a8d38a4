/*
 * Turns training records into network inputs, and holds the network's float and integer forms with
 * their forward passes and file format. positionFeatures feeds both passes, so they see the same
 * features and output bucket. quantiseNetwork leads from the trained floats to the integers that
 * quantisedForwardCp evaluates and writeNetworkFile stores. The array layouts and scales are
 * shared by all of these and by readNetworkFile, so a change to one has to be made in the others.
 */
#include "network.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "nnue/features.h"
#include "nnue/network_file.h"

bool isSupportedHidden(int hidden) { return hidden == 256 || hidden == 512 || hidden == 1024; }
bool isSupportedBuckets(int buckets) { return buckets == 1 || buckets == 8; }

bool recordIsUsable(const TrainingRecord& record) {
  // At most 32 pieces keeps positionFeatures within its fixed arrays, so this check has to come
  // before any record reaches it.
  if (__builtin_popcountll(record.occupancy) > 32 || record.result > 2) return false;
  const int pieces = __builtin_popcountll(record.occupancy);
  for (int n = 0; n < pieces; ++n) {
    // Two pieces share an element, the even one in the low four bits. The mask keeps three of the
    // four, so the top bit plays no part in the check: 0x2A holds codes 2 and 2.
    const int code = (record.pieces[n / 2] >> (4 * (n & 1))) & 7;
    if (code > RECORD_CASTLING_ROOK) return false;
  }
  return true;
}

// Entry n of us and of them is the same piece seen from the two sides. The record must have passed
// recordIsUsable, as nothing here limits n.
PositionFeatures positionFeatures(const TrainingRecord& record, int buckets) {
  PositionFeatures features;
  const int stm = recordSideToMove(record);
  int n = 0;
  forEachRecordPiece(record, [&](int square, int colour, int type) {
    features.us[n] = uint16_t(featureIndex(stm, colour, type, square));
    features.them[n] = uint16_t(featureIndex(stm ^ 1, colour, type, square));
    ++n;
  });
  features.count = n;
  features.bucket = outputBucket(n, uint32_t(buckets));
  return features;
}

// The record keeps White's point of view; a nonzero side to move is Black and flips the sign.
int recordScoreStm(const TrainingRecord& record) {
  return recordSideToMove(record) ? -int(record.score) : int(record.score);
}

// Results 0, 1 and 2 become 0, 0.5 and 1 for White. With Black to move, a White win (2) gives 1 -
// 1 = 0.
float recordResultStm(const TrainingRecord& record) {
  const float white = 0.5f * float(record.result);
  return recordSideToMove(record) ? 1.0f - white : white;
}

// The terms follow the order of the FloatNetwork accessors. Width 256 with one bucket gives 196608
// + 256 + 512 + 1 = 197377.
size_t parameterCount(int hidden, int buckets) {
  return size_t(NNUE_INPUTS) * hidden + hidden + size_t(buckets) * 2 * hidden + buckets;
}

FloatNetwork makeNetwork(int hidden, int buckets, uint64_t seed) {
  FloatNetwork network;
  network.hidden = hidden;
  network.buckets = buckets;
  network.params.assign(parameterCount(hidden, buckets), 0.0f);
  // Each weight takes one draw, feature weights first, so changing the order or number of draws
  // changes the network that a seed gives.
  std::mt19937_64 rng(seed);
  // Uniform in (-limit, limit), drawn from the top bits so that every
  // standard library gives the same network.
  auto uniform = [&](float limit) { return limit * (float(rng() >> 40) / float(1 << 23) - 1.0f); };
  float* weights = network.params.data();
  for (size_t i = 0; i < size_t(NNUE_INPUTS) * hidden; ++i) weights[i] = uniform(0.1f);
  float* output = weights + size_t(NNUE_INPUTS) * hidden + hidden;
  // Shrinks with the width so that a sum over 2H activations does not grow with it: about 0.044
  // for 256.
  const float outputLimit = 1.0f / std::sqrt(float(2 * hidden));
  for (size_t i = 0; i < size_t(buckets) * 2 * hidden; ++i) output[i] = uniform(outputLimit);
  return network;
}

float floatForward(const FloatNetwork& network, const TrainingRecord& record) {
  const int hidden = network.hidden;
  const PositionFeatures features = positionFeatures(record, network.buckets);
  std::vector<float> us(network.featureBias(), network.featureBias() + hidden);
  std::vector<float> them(us);
  for (int k = 0; k < features.count; ++k) {
    const float* rowUs = network.featureWeights() + size_t(features.us[k]) * hidden;
    const float* rowThem = network.featureWeights() + size_t(features.them[k]) * hidden;
    for (int i = 0; i < hidden; ++i) {
      us[i] += rowUs[i];
      them[i] += rowThem[i];
    }
  }
  const float* weights = network.outputWeights() + size_t(features.bucket) * 2 * hidden;
  double sum = network.outputBias()[features.bucket];
  for (int i = 0; i < hidden; ++i) {
    // Clamping must precede squaring, or a negative sum would activate: -0.5 gives 0, 0.5 gives
    // 0.25 and 1.7 gives 1.
    const float cUs = std::clamp(us[i], 0.0f, 1.0f);
    const float cThem = std::clamp(them[i], 0.0f, 1.0f);
    sum += double(cUs * cUs) * weights[i] + double(cThem * cThem) * weights[hidden + i];
  }
  return float(sum);
}

namespace {

// Rounds to nearest, halves away from zero. The scaled value has to fit Int, as the cast does not
// clamp.
template <typename Int>
Int quantise(float value, float scale) {
  return Int(std::lround(double(value) * double(scale)));
}

}  // namespace

QuantisedNetwork quantiseNetwork(const FloatNetwork& network) {
  QuantisedNetwork q;
  q.hidden = uint32_t(network.hidden);
  q.buckets = uint32_t(network.buckets);
  const size_t hidden = size_t(network.hidden);
  for (size_t i = 0; i < NNUE_INPUTS * hidden; ++i)
    q.featureWeights.push_back(quantise<int16_t>(network.featureWeights()[i], NETWORK_QA));
  for (size_t i = 0; i < hidden; ++i) q.featureBias.push_back(quantise<int16_t>(network.featureBias()[i], NETWORK_QA));
  for (size_t i = 0; i < size_t(network.buckets) * 2 * hidden; ++i)
    q.outputWeights.push_back(quantise<int16_t>(network.outputWeights()[i], NETWORK_QB));
  // The bias joins a sum that already carries both scales, so it needs their product and 32 bits.
  for (int b = 0; b < network.buckets; ++b)
    q.outputBias.push_back(quantise<int32_t>(network.outputBias()[b], float(NETWORK_QA * NETWORK_QB)));
  return q;
}

int quantisedForwardCp(const QuantisedNetwork& network, const TrainingRecord& record) {
  const int hidden = int(network.hidden);
  const PositionFeatures features = positionFeatures(record, int(network.buckets));
  std::vector<int16_t> us(network.featureBias), them(network.featureBias);
  for (int k = 0; k < features.count; ++k) {
    const int16_t* rowUs = network.featureWeights.data() + size_t(features.us[k]) * hidden;
    const int16_t* rowThem = network.featureWeights.data() + size_t(features.them[k]) * hidden;
    for (int i = 0; i < hidden; ++i) {
      us[i] = int16_t(us[i] + rowUs[i]);
      them[i] = int16_t(them[i] + rowThem[i]);
    }
  }
  const int16_t* weights = network.outputWeights.data() + size_t(features.bucket) * 2 * hidden;
  // The engine sums in 32 bits, wrapping as its vector instructions do;
  // a trained network stays far from the limit.
  uint32_t sum = 0;
  for (int i = 0; i < hidden; ++i) {
    const int cUs = std::clamp<int>(us[i], 0, NETWORK_QA);
    const int cThem = std::clamp<int>(them[i], 0, NETWORK_QA);
    // The inner product is cut to 16 bits before the second factor, as in the engine. Activation
    // squared times weight carries the scale QA x QA x QB.
    sum += uint32_t(cUs * int16_t(cUs * weights[i]));
    sum += uint32_t(cThem * int16_t(cThem * weights[hidden + i]));
  }
  // The sum must become signed before the division, or a negative one would be read as a huge
  // positive. Dividing by QA brings it to the bias's scale, and 64 bits leave room for the
  // multiplication below, where QA x QB, meaning 1.0, becomes NETWORK_EVAL_SCALE.
  const int64_t scaled = int64_t(int32_t(sum) / NETWORK_QA) + network.outputBias[features.bucket];
  return int(scaled * NETWORK_EVAL_SCALE / (NETWORK_QA * NETWORK_QB));
}

namespace {

// Writes the lowest byte first whatever the host's byte order: int16_t -2 is 0xFFFE and goes out
// as FE FF.
template <typename Int>
void putLittle(std::vector<char>& out, Int value) {
  using Unsigned = std::make_unsigned_t<Int>;
  const Unsigned bits = Unsigned(value);
  for (size_t i = 0; i < sizeof(Int); ++i) out.push_back(char((bits >> (8 * i)) & 0xff));
}

template <typename Int>
Int getLittle(const unsigned char* in) {
  using Unsigned = std::make_unsigned_t<Int>;
  Unsigned bits = 0;
  for (size_t i = 0; i < sizeof(Int); ++i) bits = Unsigned(bits | Unsigned(Unsigned(in[i]) << (8 * i)));
  return Int(bits);
}

}  // namespace

bool writeNetworkFile(const QuantisedNetwork& network, const std::string& path, std::string& error) {
  std::vector<char> out;
  out.reserve(networkFileSize(network.hidden, network.buckets));
  out.insert(out.end(), NETWORK_MAGIC, NETWORK_MAGIC + 4);
  // The argument's type sets how many bytes go out, so each header field must stay 32 bits wide to
  // land at the offsets readNetworkFile uses.
  putLittle(out, NETWORK_VERSION);
  putLittle(out, network.hidden);
  putLittle(out, network.buckets);
  putLittle(out, NETWORK_QA);
  putLittle(out, NETWORK_QB);
  putLittle(out, NETWORK_EVAL_SCALE);
  putLittle(out, uint32_t(0));
  for (int16_t w : network.featureWeights) putLittle(out, w);
  for (int16_t w : network.featureBias) putLittle(out, w);
  for (int16_t w : network.outputWeights) putLittle(out, w);
  for (int32_t w : network.outputBias) putLittle(out, w);
  // Written beside the target and renamed, so a reader never sees half a file.
  const std::string temporary = path + ".partial";
  std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
  file.write(out.data(), std::streamsize(out.size()));
  file.close();
  // close comes before this test so that a failed final flush counts too. The rename then does not
  // run, and an existing file at path stays as it was.
  if (!file || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write the network file " + path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool readNetworkFile(const std::string& path, QuantisedNetwork& network, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) {
    error = "cannot read the network file " + path;
    return false;
  }
  if (bytes.size() < sizeof(NetworkHeader) || std::memcmp(bytes.data(), NETWORK_MAGIC, 4) != 0) {
    error = path + " is not a network file";
    return false;
  }
  const unsigned char* p = bytes.data();
  const uint32_t version = getLittle<uint32_t>(p + 4);
  const uint32_t hidden = getLittle<uint32_t>(p + 8);
  const uint32_t buckets = getLittle<uint32_t>(p + 12);
  // Both sizes are checked before networkFileSize uses them. The scales must equal this build's
  // constants, because quantisedForwardCp divides by the constants and not by values from the
  // file.
  if (version != NETWORK_VERSION || !isSupportedHidden(int(hidden)) || !isSupportedBuckets(int(buckets)) ||
      getLittle<int32_t>(p + 16) != NETWORK_QA || getLittle<int32_t>(p + 20) != NETWORK_QB ||
      getLittle<int32_t>(p + 24) != NETWORK_EVAL_SCALE) {
    error = path + ": unsupported network header";
    return false;
  }
  // An exact match means the reads below end at the last byte. network is not touched until this
  // has passed.
  if (bytes.size() != networkFileSize(hidden, buckets)) {
    error = path + ": " + std::to_string(bytes.size()) + " bytes where the header needs " +
            std::to_string(networkFileSize(hidden, buckets));
    return false;
  }
  network.hidden = hidden;
  network.buckets = buckets;
  p += sizeof(NetworkHeader);
  // Moves p on past what it reads, so the calls below must keep the order in which
  // writeNetworkFile wrote the arrays.
  auto take16 = [&](std::vector<int16_t>& out, size_t count) {
    out.resize(count);
    for (size_t i = 0; i < count; ++i, p += 2) out[i] = getLittle<int16_t>(p);
  };
  take16(network.featureWeights, size_t(NNUE_INPUTS) * hidden);
  take16(network.featureBias, hidden);
  take16(network.outputWeights, size_t(buckets) * 2 * hidden);
  network.outputBias.resize(buckets);
  for (uint32_t b = 0; b < buckets; ++b, p += 4) network.outputBias[b] = getLittle<int32_t>(p);
  return true;
}
