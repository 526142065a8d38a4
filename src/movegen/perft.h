// Leaf and capture counts of the legal move tree, for checking the generator.
#pragma once

#include <cstdint>

#include "board/board.h"

// depth must not be negative. Adds every legal capture made in the tree to captureCounter.
uint64_t perft(const Board& board, int colour, int depth, uint64_t& captureCounter);
