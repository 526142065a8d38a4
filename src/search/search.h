// The search: principal-variation alpha-beta with quiescence search, run by
// iterative deepening on one or more threads that share the transposition table.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "board/board.h"
#include "search/thread_data.h"

// The limits of one go: mode 0 none given yet, 1 clock, 2 depth, 4 move time.
struct TimeManagement {
  int32_t mode;
  int32_t allotment;     // clock: target ms; depth: last depth; move time: ms
  int32_t maxAllotment;  // clock: hard limit in ms
};

enum TimeMode : int32_t { MODE_NONE = 0, MODE_CLOCK = 1, MODE_DEPTH = 2, MODE_MOVE_TIME = 4 };

struct PrincipalVariation {
  int32_t count;
  Move moves[MAX_PLY];
};

// Search-wide values, set before the threads start and only read while they run.
extern int32_t multiPV;
extern int64_t searchStartTime;  // steady clock, nanoseconds
extern uint64_t hardTimeLimit;   // milliseconds after searchStartTime
extern int tbProbeLimit;
extern int reductionTable[64][64];
extern const int lateMoveCounts[2][13];

void initReductionTable();

inline int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Whole milliseconds since the search started, plus one: never 0.
inline int64_t elapsedMilliseconds() { return (steadyNanoseconds() - searchStartTime) / 1000000 + 1; }

// Single-writer counters: a plain increment that other threads may read.
inline void countNode(SearchThreadData& td) {
  td.nodes.store(td.nodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
inline void countTbHit(SearchThreadData& td) {
  td.tbHits.store(td.tbHits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

int pvSearch(Board& board, int depth, int alpha, int beta, int threadId, bool cutNode, SearchStackEntry* stackEntry,
             PrincipalVariation& pv);
int quiescence(const Board& board, int qdepth, int alpha, int beta, int threadId);
int quiescenceInCheck(const Board& board, int qdepth, int alpha, int beta, int threadId);

// Whether the game history or the search path makes the node a draw by repetition.
bool isRepetition(const SearchThreadData& td, const Board& board);

void rootSearch(const Board& board, MoveList& rootMoves, int depth, int alpha, int beta, int& bestIndex,
                int& bestScore, int startIndex, int threadId, PrincipalVariation& pv);
void iterativeDeepening(const Board& board, const TimeManagement& timeManagement, MoveList rootMoves,
                        int32_t tbRootValue, bool tbRootHit, int threadId);
// The entry of every search: returns when all its threads have ended.
void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves);
