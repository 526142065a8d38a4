// The search of the root moves of one iteration.
#pragma once

#include "board/board.h"
#include "search/thread_data.h"

// Searches the root moves from startIndex with the window (alpha, beta):
// bestIndex is -1 when no move was searched to the end.
void rootSearch(const Board& board, MoveList& rootMoves, int depth, int alpha, int beta, int& bestIndex, int& bestScore,
                int startIndex, int threadId, PrincipalVariation& pv);
