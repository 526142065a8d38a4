/*
 * Reads files of raw training records into one array and puts records into a reproducible random
 * order. Each file is checked for whole records, read in one block behind those already held, then
 * compacted in place so that usable records remain. A failure returns at once and leaves the
 * records of earlier files in the array.
 */
#include "dataset.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "network.h"

bool loadRecords(const std::vector<std::string>& files, LoadedData& data, std::string& error) {
  // One allocation for all files: growing the array file by file would need
  // twice the memory for a moment.
  std::error_code code;
  uintmax_t total = 0;
  for (const std::string& path : files) total += std::filesystem::file_size(path, code) * !code;
  data.records.reserve(data.records.size() + size_t(total / sizeof(TrainingRecord)));
  for (const std::string& path : files) {
    // Opening at the end makes tellg below give the file's size; seekg(0) then goes back before
    // the read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
      error = "cannot open the data file " + path;
      return false;
    }
    const std::streamoff bytes = file.tellg();
    if (bytes < 0 || bytes % std::streamoff(sizeof(TrainingRecord)) != 0) {
      error = path + ": " + std::to_string(bytes) + " bytes is not a whole number of " +
              std::to_string(sizeof(TrainingRecord)) + "-byte training records";
      return false;
    }
    const size_t count = size_t(bytes) / sizeof(TrainingRecord);
    const size_t start = data.records.size();
    data.records.resize(start + count);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(data.records.data() + start), std::streamsize(bytes));
    if (!file) {
      error = "cannot read the data file " + path;
      return false;
    }
    // Drop what the trainer cannot read, keeping the order of the rest.
    size_t kept = start;
    for (size_t i = start; i < data.records.size(); ++i) {
      if (recordIsUsable(data.records[i]))
        data.records[kept++] = data.records[i];
      else
        ++data.skipped;
    }
    data.records.resize(kept);
  }
  return true;
}

void shuffleRecords(TrainingRecord* first, TrainingRecord* last, uint64_t seed) {
  std::mt19937_64 rng(seed);
  for (size_t i = size_t(last - first); i > 1; --i) {
    // The high 64 bits of draw times i lie in 0 to i - 1: with i = 10, a draw of 2^63 gives j = 5.
    // std::uniform_int_distribution could differ between libraries.
    const size_t j = size_t((unsigned __int128)rng() * i >> 64);
    std::swap(first[i - 1], first[j]);
  }
}
