// The search's entry: principal-variation alpha-beta with quiescence search,
// run by iterative deepening on one or more threads that share the
// transposition table. The settings it reads, the result it leaves and the
// call that starts it; the steps have headers of their own.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/time_manager.h"

// Search-wide values, set before the threads start and only read while they run.
extern int32_t multiPV;
extern bool chess960;             // UCI_Chess960: castling is written as the king taking its own rook
extern int tbProbeLimit;          // pieces up to which this search probes; 0 = none
extern int32_t syzygyProbeDepth;  // SyzygyProbeDepth: least remaining depth of a probing node
extern int32_t syzygyProbeLimit;  // SyzygyProbeLimit: most pieces probed; 0 = never
// Set by a program that searches for itself (the self-play generator): the
// search prints no info or bestmove lines.
extern bool silentSearch;

// What the latest search ended with, as its bestmove line would tell it: the
// move, the score of the latest completed iteration for the side to move
// (internal units) and that iteration's depth.
struct SearchResult {
  Move bestMove = MOVE_NONE;
  int score = 0;
  int depth = 0;
};
extern SearchResult lastSearchResult;

// The entry of every search: returns when all its threads have ended.
void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves);
