// The network file: a 32-byte header and the quantised weights, all
// little-endian. The engine reads it (embedded or through EvalFile) and the
// trainer writes it; this is the one definition of the format.
//
// | offset | field         | value                                               |
// |--------|---------------|-----------------------------------------------------|
// | 0      | magic         | "KVNN"                                              |
// | 4      | version       | u32, 1                                              |
// | 8      | hidden        | u32, H: accumulator width per side (256, 512, 1024) |
// | 12     | outputBuckets | u32, B: 1, or 8 chosen by piece count               |
// | 16     | inputScale    | i32, QA = 255                                       |
// | 20     | outputScale   | i32, QB = 64                                        |
// | 24     | evalScale     | i32, 400: output x evalScale / (QA x QB) = centipawns |
// | 28     | reserved      | u32, 0                                              |
// | 32     | featureWeights| i16 [768][H], feature-major, scaled by QA           |
// |        | featureBias   | i16 [H], scaled by QA                               |
// |        | outputWeights | i16 [B][2H], scaled by QB; the first H multiply the |
// |        |               | side to move's accumulator, the next H the other's  |
// |        | outputBias    | i32 [B], scaled by QA x QB                          |
//
// The hidden activation is SCReLU: clamp(x, 0, QA) squared. Output weights are
// kept within +-1.98 by the trainer, so QB x weight fits 8 bits and
// clamp(x) x weight fits 16 bits (the squared-activation trick).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char NETWORK_MAGIC[4] = {'K', 'V', 'N', 'N'};
constexpr uint32_t NETWORK_VERSION = 1;
constexpr int32_t NETWORK_QA = 255;
constexpr int32_t NETWORK_QB = 64;
constexpr int32_t NETWORK_EVAL_SCALE = 400;

struct NetworkHeader {
  char magic[4];
  uint32_t version;
  uint32_t hidden;
  uint32_t outputBuckets;
  int32_t inputScale;
  int32_t outputScale;
  int32_t evalScale;
  uint32_t reserved;
};
static_assert(sizeof(NetworkHeader) == 32, "the network header is 32 bytes");

// Bytes of a whole file with this header's shape.
constexpr size_t networkFileSize(uint32_t hidden, uint32_t buckets) {
  return sizeof(NetworkHeader) + 2 * (size_t(768) * hidden + hidden + size_t(buckets) * 2 * hidden) +
         4 * size_t(buckets);
}

// The output bucket of a position with this many pieces (kings included).
constexpr int outputBucket(int pieceCount, uint32_t buckets) {
  return buckets == 1 ? 0 : (pieceCount - 2) / ((32 + int(buckets) - 1) / int(buckets));
}
