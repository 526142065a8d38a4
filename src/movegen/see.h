// Static exchange evaluation against a threshold.
#pragma once

#include "board/board.h"

// True when move wins at least threshold centipawns once both sides have made
// every profitable capture on its destination, least valuable capturer first.
bool seeAtLeast(const Board& board, int colour, Move move, int threshold);
