// Training data in memory: the 32-byte records of one or more files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "nnue/training_record.h"

struct LoadedData {
  std::vector<TrainingRecord> records;
  size_t skipped = 0;  // records no trainer can read (see recordIsUsable)
};

// Appends the records of every file. False with a message for a file that
// cannot be read, or whose size is not a whole number of records.
bool loadRecords(const std::vector<std::string>& files, LoadedData& data, std::string& error);

// Fisher-Yates over [first, last) with a seeded generator; the same seed
// gives the same order with every standard library.
void shuffleRecords(TrainingRecord* first, TrainingRecord* last, uint64_t seed);
