// The search: principal-variation alpha-beta with quiescence search, run by
// iterative deepening on one or more threads that share the transposition table.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "search/search_flags.h"
#include "search/thread_data.h"
#include "search/time_manager.h"

struct PrincipalVariation {
  int32_t count;
  Move moves[MAX_PLY];
};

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
// Late-move reductions by [depth][moves searched], both capped at the last row.
constexpr int REDUCTION_TABLE_SIZE = 64;
extern int reductionTable[REDUCTION_TABLE_SIZE][REDUCTION_TABLE_SIZE];
extern const int lateMoveCounts[2][13];

void initReductionTable();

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

// The search of a node below the root by the thread td owns. stackEntry
// holds the node's ply.
int pvSearch(SearchThreadData& td, Board& board, int depth, int alpha, int beta, bool cutNode,
             SearchStackEntry* stackEntry, PrincipalVariation& pv);
// The quiescence search of a node ply plies from the root and qdepth plies
// below the main search's horizon.
int quiescence(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta);
int quiescenceInCheck(SearchThreadData& td, const Board& board, int ply, int qdepth, int alpha, int beta);

void rootSearch(const Board& board, MoveList& rootMoves, int depth, int alpha, int beta, int& bestIndex, int& bestScore,
                int startIndex, int threadId, PrincipalVariation& pv);
void iterativeDeepening(const Board& board, const TimeManagement& timeManagement, MoveList rootMoves,
                        int32_t tbRootValue, bool tbRootHit, int threadId);
// The entry of every search: returns when all its threads have ended.
void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves);
