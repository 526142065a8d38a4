// Iterative deepening: one search thread's iterations, and for thread 0 the
// output and the end of the search.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/time_manager.h"

void iterativeDeepening(const Board& board, const TimeManagement& timeManagement, MoveList rootMoves,
                        int32_t tbRootValue, bool tbRootHit, int threadId);
