/*
 * Checks network bytes, copies them into aligned storage and keeps track of which network the
 * evaluation uses. Bytes from the program or from a file both go through parseNetwork, which fills
 * its output only after every check has passed. The current pointer refers to the embedded
 * network, to the one owned by loaded, or to one a caller owns. Replacing a loaded network frees
 * it, so no reference to it may be used afterwards.
 */
#include "nnue/network.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

bool useNnue = true;

void AlignedFree::operator()(void* p) const { std::free(p); }

std::unique_ptr<int16_t[], AlignedFree> alignedAllocate(size_t count) {
  // aligned_alloc wants a size that is a multiple of the alignment: 33 values take 66 bytes,
  // rounded up to 128.
  const size_t bytes = (count * sizeof(int16_t) + 63) / 64 * 64;
  // A zero count still asks for 64 bytes, so a null result can only mean failure.
  void* p = std::aligned_alloc(64, bytes ? bytes : 64);
  if (!p) throw std::bad_alloc();
  std::memset(p, 0, bytes);
  return std::unique_ptr<int16_t[], AlignedFree>(static_cast<int16_t*>(p));
}

namespace {

// The file is little-endian, as is every processor the engine is built for.
template <typename T>
T readAt(const uint8_t* data, size_t offset) {
  // memcpy allows any offset, where a cast pointer would need data aligned for T.
  T value;
  std::memcpy(&value, data + offset, sizeof(T));
  return value;
}

// Null until first asked for; currentNetwork then picks the embedded network.
const Network* current = nullptr;
std::unique_ptr<Network> loaded;  // the network a file gave, while it is current

const Network& embeddedNetwork() {
  // Parsed once, on the first call, and kept at one address for the rest of the program.
  static const Network network = [] {
    Network n;
    std::string error;
    // The build checks only the file's magic and size: one refused here
    // leaves an empty network, which evaluates every position as 0.
    if (!parseNetwork(embeddedNetworkData(), embeddedNetworkSize(), "<embedded>", n, error)) {
      // Width 0 makes the accumulator functions skip their loops, and one bucket always selects
      // index 0, whose bias is still zero.
      n.hidden = 0;
      n.outputBuckets = 1;
      n.name = "<embedded: " + error + ">";
    }
    return n;
  }();
  return network;
}

}  // namespace

bool parseNetwork(const uint8_t* data, size_t size, const std::string& name, Network& out, std::string& error) {
  // This must precede the header copy, which reads 32 bytes whatever size says.
  if (size < sizeof(NetworkHeader)) return error = "too short for a network header", false;
  NetworkHeader header;
  std::memcpy(&header, data, sizeof(header));
  if (std::memcmp(header.magic, NETWORK_MAGIC, 4) != 0) return error = "not a Korvane network (wrong magic)", false;
  if (header.version != NETWORK_VERSION)
    return error = "network version " + std::to_string(header.version) + " is not supported", false;
  if (header.hidden != 256 && header.hidden != 512 && header.hidden != 1024)
    return error = "accumulator width " + std::to_string(header.hidden) + " is not 256, 512 or 1024", false;
  if (header.outputBuckets != 1 && header.outputBuckets != 8)
    return error = std::to_string(header.outputBuckets) + " output buckets: 1 or 8 are supported", false;
  if (header.inputScale != NETWORK_QA || header.outputScale != NETWORK_QB || header.evalScale != NETWORK_EVAL_SCALE)
    return error = "scales differ from 255, 64 and 400", false;
  // An exact match keeps every later read inside data. A 256x1 network needs 32 + 2 * (196608 +
  // 256 + 512) + 4 = 394788 bytes.
  const size_t expected = networkFileSize(header.hidden, header.outputBuckets);
  if (size != expected)
    return error = "size " + std::to_string(size) + " bytes, a " + std::to_string(header.hidden) + "x" +
                   std::to_string(header.outputBuckets) + " network has " + std::to_string(expected),
           false;

  const size_t h = header.hidden, b = header.outputBuckets;
  const size_t weightCount = size_t(NNUE_INPUTS) * h, outputCount = b * 2 * h;
  const size_t outputOffset = sizeof(NetworkHeader) + 2 * (weightCount + h);
  // The bound keeps clamp(x) * weight within 16 bits, at most 255 * 127 = 32385. Checking before
  // allocating means a refused file costs no storage.
  for (size_t i = 0; i < outputCount; ++i) {
    const int w = readAt<int16_t>(data, outputOffset + 2 * i);
    if (w > NETWORK_MAX_OUTPUT_WEIGHT || w < -NETWORK_MAX_OUTPUT_WEIGHT)
      return error = "an output weight of " + std::to_string(w) + " is beyond +-127", false;
  }

  Network n;
  n.hidden = header.hidden;
  n.outputBuckets = header.outputBuckets;
  n.name = name;
  n.storage = alignedAllocate(weightCount + h + outputCount);
  // One copy is enough because the storage keeps the file's order: feature weights, feature bias,
  // output weights.
  std::memcpy(n.storage.get(), data + sizeof(NetworkHeader), 2 * (weightCount + h + outputCount));
  // These pointers lead into the heap block, not into n, so they stay valid when n is moved.
  n.featureWeights = n.storage.get();
  n.featureBias = n.featureWeights + weightCount;
  n.outputWeights = n.featureBias + h;
  // The biases are 32-bit and follow the last 16-bit output weight.
  for (size_t i = 0; i < b; ++i) n.outputBias[i] = readAt<int32_t>(data, outputOffset + 2 * outputCount + 4 * i);
  out = std::move(n);
  return true;
}

const Network& currentNetwork() {
  if (!current) current = &embeddedNetwork();
  return *current;
}

bool loadNetworkFile(const std::string& path, std::string& error) {
  // Only a regular file of at most the largest network's size is read.
  std::error_code failure;
  if (!std::filesystem::exists(path, failure)) return error = "cannot open " + path, false;
  if (!std::filesystem::is_regular_file(path, failure)) return error = path + " is not a regular file", false;
  const uintmax_t fileSize = std::filesystem::file_size(path, failure);
  // On error file_size returns the largest uintmax_t, so failure is tested first; otherwise it
  // would be reported as an oversized file.
  if (failure) return error = "cannot open " + path, false;
  if (fileSize > networkFileSize(1024, 8))
    return error = "size " + std::to_string(fileSize) + " bytes is more than any network has", false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot open " + path, false;
  std::vector<uint8_t> bytes(static_cast<size_t>(fileSize));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
    return error = "cannot read " + path, false;
  // Parsing into a separate object leaves the current network in use if the file is refused.
  auto network = std::make_unique<Network>();
  if (!parseNetwork(bytes.data(), bytes.size(), path, *network, error)) return false;
  // This frees any previously loaded network, and current is repointed straight after.
  loaded = std::move(network);
  current = loaded.get();
  return true;
}

void useEmbeddedNetwork() {
  // current moves away before the loaded network is freed, so it never points at released memory.
  current = &embeddedNetwork();
  loaded.reset();
}

void setCurrentNetwork(const Network* network) {
  // The caller keeps ownership of network; only a network loaded from a file is released here.
  current = network ? network : &embeddedNetwork();
  loaded.reset();
}

std::string networkShape(const Network& network) {
  return std::to_string(NNUE_INPUTS) + "x" + std::to_string(network.hidden) + "x" +
         std::to_string(network.outputBuckets);
}
