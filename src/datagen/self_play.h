// One self-play game of the training-data generator: a randomised opening,
// then the engine against itself at a node budget, each searched quiet
// position kept with its score and, once the game is over, its result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nnue/training_record.h"

struct SelfPlaySettings {
  uint64_t softNodes = 5000;  // no new iteration past this many nodes
  uint64_t hardNodes = 40000;
  bool frc = false;         // Chess960 start positions
  bool tablebases = false;  // adjudicate by the loaded tables where they hold the position
};

// The game's records in the order played; every one carries the game's result.
// Depends only on seed, gameIndex and settings (and the loaded tables).
std::vector<TrainingRecord> playSelfPlayGame(uint64_t seed, uint64_t gameIndex, const SelfPlaySettings& settings);

// The FEN of Chess960 start position n (0..959) in the usual numbering, 518 the standard one.
std::string chess960StartFen(int n);

// Whether neither side has the material to mate: kings alone, or with one
// minor piece, or with bishops all on squares of one colour.
bool insufficientMaterial(const Board& board);
