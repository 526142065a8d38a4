// Networks made up for the tests: file bytes of any shape, with random
// weights that drive the accumulators across both ends of the clipping.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "nnue/network.h"

// Builds a network file in memory from a seed, header first and then weights and biases, and can
// pass those bytes through parseNetwork to get a Network. One generator feeds every draw, so
// reordering the loops changes the values a seed gives.
inline std::vector<uint8_t> randomNetworkBytes(uint32_t hidden, uint32_t buckets, uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto uniform = [&](int lo, int hi) { return int(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  std::vector<uint8_t> bytes(networkFileSize(hidden, buckets));
  const NetworkHeader header{{'K', 'V', 'N', 'N'}, NETWORK_VERSION,    hidden, buckets, NETWORK_QA,
                             NETWORK_QB,           NETWORK_EVAL_SCALE, 0};
  std::memcpy(bytes.data(), &header, sizeof(header));
  // Shared by put16 and the bias loop: the parts lie back to back, and together they must fit the
  // size networkFileSize gave.
  size_t at = sizeof(header);
  auto put16 = [&](int v) {
    const int16_t x = int16_t(v);
    std::memcpy(&bytes[at], &x, 2);
    at += 2;
  };
  for (size_t i = 0; i < size_t(NNUE_INPUTS) * hidden; ++i) put16(uniform(-40, 40));
  for (uint32_t i = 0; i < hidden; ++i) put16(uniform(-60, 260));
  for (size_t i = 0; i < size_t(buckets) * 2 * hidden; ++i) put16(uniform(-127, 127));
  for (uint32_t i = 0; i < buckets; ++i) {
    // Biases bypass put16 because 2000000 exceeds the int16_t maximum of 32767; each takes four
    // bytes.
    const int32_t bias = uniform(-2000000, 2000000);
    std::memcpy(&bytes[at], &bias, 4);
    at += 4;
  }
  return bytes;
}

inline Network randomNetwork(uint32_t hidden, uint32_t buckets, uint64_t seed) {
  const std::vector<uint8_t> bytes = randomNetworkBytes(hidden, buckets, seed);
  Network network;
  std::string error;
  parseNetwork(bytes.data(), bytes.size(), "random", network, error);
  return network;
}
