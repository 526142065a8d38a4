// The recursive principal-variation alpha-beta search of one node below the root.
#pragma once

#include "board/board.h"
#include "search/thread_data.h"

// The search of a node below the root by the thread td owns. stackEntry
// holds the node's ply.
int pvSearch(SearchThreadData& td, Board& board, int depth, int alpha, int beta, bool cutNode,
             SearchStackEntry* stackEntry, PrincipalVariation& pv);
