// Leaf and capture counts of the legal move tree, for checking the generator.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

// colour must be board's side to move, and depth must not be negative. Adds
// every legal capture made in the tree to captureCounter. When stop is given
// and becomes true, the count ends early and means nothing.
uint64_t perft(const Board& board, int colour, int depth, uint64_t& captureCounter,
               const std::atomic<bool>* stop = nullptr);
