// The training-data generator: `datagen --threads N --games G --nodes K
// [--hard-nodes H] --out FILE --seed S [--frc] [--syzygy DIR]`. Worker processes play the
// games; the parent appends each finished game's records to FILE in game
// order, so that a seed gives the same file whatever the worker count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DatagenOptions {
  int threads = 1;
  uint64_t games = 0;
  uint64_t nodes = 5000;
  uint64_t hardNodes = 0;  // the cap of a move's search; 0: 8 x nodes
  std::string out;
  uint64_t seed = 0;
  bool frc = false;
  std::string syzygy;
  int evaluation = -1;   // 0 classical, 1 the network, -1 the program's default
  std::string evalFile;  // the network to load; empty: the current one
};

// Reads the words after `datagen`; an empty string when they make a run,
// otherwise what is wrong with them.
std::string parseDatagenArguments(const std::vector<std::string>& words, DatagenOptions& options);

// Runs the generator after initEngine; returns the process exit status.
int runDatagen(const DatagenOptions& options);

// The command line's entry: parses, reports bad arguments, runs.
int datagenCommand(int argc, char** argv);
