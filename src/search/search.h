// The search: principal-variation alpha-beta with quiescence search, run by
// iterative deepening on one or more threads that share the transposition table.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "board/board.h"
#include "search/search_flags.h"
#include "search/thread_data.h"

enum TimeMode : int32_t { MODE_NONE = 0, MODE_CLOCK = 1, MODE_DEPTH = 2, MODE_MOVE_TIME = 4 };

// The limits of one go: mode 0 none given yet, 1 clock, 2 depth, 4 move time.
// A node or mate limit comes on top of the mode; whichever limit is reached
// first ends the search.
struct TimeManagement {
  int32_t mode = MODE_NONE;
  int32_t allotment = 0;       // clock: target ms; depth: last depth; move time: ms
  int32_t maxAllotment = 0;    // clock: hard limit in ms
  uint64_t nodeLimit = 0;      // nodes of all threads together; 0 = none
  int32_t mateLimit = 0;       // stop at a proven mate in at most this many moves; 0 = none
  bool infinite = false;       // no bestmove before stop, unless the mate it looks for is proven
  uint64_t softNodeLimit = 0;  // no new iteration starts once thread 0 has searched this many; 0 = none
  bool untilStop = false;      // go infinite: no bestmove before stop, not even at a proven mate
};

struct PrincipalVariation {
  int32_t count;
  Move moves[MAX_PLY];
};

// Search-wide values, set before the threads start and only read while they run.
extern int32_t multiPV;
extern bool chess960;             // UCI_Chess960: castling is written as the king taking its own rook
extern int64_t searchStartTime;   // steady clock, nanoseconds
extern uint64_t hardTimeLimit;    // milliseconds after searchStartTime
extern uint64_t searchNodeLimit;  // nodes of all threads; 0 = none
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
// Late-move reductions by [depth][moves searched], both capped at the last row.
constexpr int REDUCTION_TABLE_SIZE = 64;
extern int reductionTable[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
extern const int lateMoveCounts[2][13];

void initReductionTable();

inline int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Whole milliseconds since the search started, plus one: never 0.
inline int64_t elapsedMilliseconds() { return (steadyNanoseconds() - searchStartTime) / 1000000 + 1; }

// Reads the clock (thread 0) and the node total against the search's limits,
// and sets abortSearch when one is reached; called every so many nodes.
void pollSearchLimits(SearchThreadData& td);
// The node count at which a thread first polls in a new search.
uint64_t firstPollNodes(bool mainThread);

// The tree search unwinds when the search is stopped, and thread 0 also when
// it has given up its iteration to a helper's completed one.
inline bool searchUnwinds(const SearchThreadData& td) {
  return abortSearch.load(std::memory_order_relaxed) || td.abandonIteration;
}

// Single-writer counters: a plain increment that other threads may read.
inline void countNode(SearchThreadData& td) {
  const uint64_t nodes = td.nodes.load(std::memory_order_relaxed) + 1;
  td.nodes.store(nodes, std::memory_order_relaxed);
  if (nodes >= td.nextPollNodes) pollSearchLimits(td);
}
inline void countTbHit(SearchThreadData& td) {
  td.tbHits.store(td.tbHits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

int pvSearch(Board& board, int depth, int alpha, int beta, int threadId, bool cutNode, SearchStackEntry* stackEntry,
             PrincipalVariation& pv);
int quiescence(const Board& board, int qdepth, int alpha, int beta, int threadId);
int quiescenceInCheck(const Board& board, int qdepth, int alpha, int beta, int threadId);

void rootSearch(const Board& board, MoveList& rootMoves, int depth, int alpha, int beta, int& bestIndex, int& bestScore,
                int startIndex, int threadId, PrincipalVariation& pv);
void iterativeDeepening(const Board& board, const TimeManagement& timeManagement, MoveList rootMoves,
                        int32_t tbRootValue, bool tbRootHit, int threadId);
// The entry of every search: returns when all its threads have ended.
void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves);
