// The quiescence search: captures, queen promotions and first-ply checks
// until the position is quiet.
#pragma once

#include "board/board.h"
#include "search/thread_data.h"

// The quiescence search of a node ply plies from the root and qdepth plies
// below the main search's horizon.
int quiescence(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta);
int quiescenceInCheck(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta);
