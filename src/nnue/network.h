// A loaded network: the header's shape and the quantised weights in aligned
// storage, read-only once loaded and shared by every search thread. The
// program embeds a default network; EvalFile may replace it between searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "nnue/features.h"
#include "nnue/network_file.h"

// Frees storage from alignedAllocate.
struct AlignedFree {
  void operator()(void* p) const;
};
// Zeroed storage for count 16-bit values, starting on a 64-byte line.
std::unique_ptr<int16_t[], AlignedFree> alignedAllocate(size_t count);

struct Network {
  uint32_t hidden = 0;         // H, accumulator width per side
  uint32_t outputBuckets = 0;  // B
  std::string name;            // the file as given, or "<embedded>"
  // featureWeights [768][H], then featureBias [H], then outputWeights [B][2H].
  std::unique_ptr<int16_t[], AlignedFree> storage;
  const int16_t* featureWeights = nullptr;
  const int16_t* featureBias = nullptr;
  const int16_t* outputWeights = nullptr;
  int32_t outputBias[8] = {};

  const int16_t* featureRow(int feature) const { return featureWeights + size_t(feature) * hidden; }
  // The 2H weights of a bucket: the side to move's H, then the other side's.
  const int16_t* bucketWeights(int bucket) const { return outputWeights + size_t(bucket) * 2 * hidden; }
};

// The largest magnitude of an output weight: clamp(x) x weight then fits 16 bits.
constexpr int NETWORK_MAX_OUTPUT_WEIGHT = 127;

// Reads a whole network file from memory. False, with the reason in error and
// out untouched, when the bytes are not a network this engine evaluates:
// wrong magic, version, width, bucket count, scales or size, or an output
// weight beyond NETWORK_MAX_OUTPUT_WEIGHT.
bool parseNetwork(const uint8_t* data, size_t size, const std::string& name, Network& out, std::string& error);

// The network the evaluation uses: the embedded one until a file replaces it.
// Changed only while no search runs.
const Network& currentNetwork();
// Replaces the current network by a file's. False, with the reason in error
// and the current network kept, when the file cannot be read or is refused.
bool loadNetworkFile(const std::string& path, std::string& error);
// Makes the embedded network current again.
void useEmbeddedNetwork();
// Makes a network current, for tests that build their own; the network must
// outlive its use. nullptr restores the embedded one.
void setCurrentNetwork(const Network* network);

// The embedded network's file bytes, as built into the program.
const uint8_t* embeddedNetworkData();
size_t embeddedNetworkSize();

// "768x256x1": inputs, accumulator width and output buckets.
std::string networkShape(const Network& network);

// Whether the search evaluates with the network (UCI option Use NNUE).
extern bool useNnue;
