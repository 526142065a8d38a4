// startSearch: the entry of every search. Builds the root move list, prepares
// every thread's record, applies the tablebase ranking and the client's root
// move restriction, sets the time limits and runs iterative deepening on one or
// more threads.
#include <limits>
#include <thread>
#include <vector>

#include "board/output.h"
#include "movegen/movegen.h"
#include "search/completed_iteration.h"
#include "search/search.h"
#include "search/search_flags.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"

int32_t multiPV = 1;
bool chess960 = false;
int64_t searchStartTime = 0;
int tbProbeLimit = 0;

void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves) {
  // The clock starts with the go command, before anything that takes time.
  searchStartTime = steadyNanoseconds();
  searchNodeLimit = timeManagement->nodeLimit;
  MoveList rootMoves = legalMoves(*board, board->sideToMove);
  if (rootMoves.empty()) {
    // Checkmate or stalemate: nothing to search, but an analysis or a ponder
    // search still answers only when the client lets it.
    abortSearch = true;
    waitForRelease(timeManagement->infinite);
    searchStopped = true;
    writeLine("bestmove (none)");
    return;
  }

  for (int i = 0; i < threadCount; ++i) {
    SearchThreadData& td = *threadDataList[i];
    td.qsearchRootPly = 0;
    td.selDepth = 0;
    std::fill(&td.killers[0][0], &td.killers[0][0] + KILLER_PLIES * 2, MOVE_NONE);
    td.nodes = 0;
    td.tbHits = 0;
    td.nextPollNodes = firstPollNodes(i == 0);
    td.iterationDepth = 0;
    td.abandonIteration = false;
    if (useNnue) prepareAccumulatorStack(td.accumulators, *board);
    if (i > 0) {
      const SearchThreadData& first = *threadDataList[0];
      std::copy(first.historyKeys, first.historyKeys + HISTORY_CAPACITY, td.historyKeys);
      td.historyRootIndex = first.historyRootIndex;
      td.historyCount = first.historyCount;
    }
  }

  SearchThreadData& first = *threadDataList[0];
  tbProbeLimit = maxTablebasePieces;
  int32_t tbRootValue = 0;
  bool tbRootHit = false;
  uint64_t rootTbHits = 0;
  rankRootMoves(*board, rootMoves, first.historyKeys, first.historyCount, tbProbeLimit, tbRootValue, tbRootHit,
                rootTbHits);
  first.tbHits = first.tbHits + rootTbHits;

  if (!searchMoves->empty()) {
    MoveList kept;
    for (const Move m : rootMoves)
      for (const Move wanted : *searchMoves)
        if (m == wanted) {
          kept.push(m);
          break;
        }
    // A restriction that matches no legal move cannot be honoured: search them all.
    if (!kept.empty()) rootMoves = kept;
  }

  hardTimeLimit = hardTimeLimitFor(*timeManagement, rootMoves.count);

  ttNewSearch();
  clearCompletedIteration();

  if (threadCount < 2) {
    iterativeDeepening(*board, *timeManagement, rootMoves, tbRootValue, tbRootHit, 0);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(threadCount);
  for (int i = 0; i < threadCount; ++i)
    threads.emplace_back(iterativeDeepening, std::cref(*board), std::cref(*timeManagement), rootMoves, tbRootValue,
                         tbRootHit, i);
  for (std::thread& thread : threads) thread.join();
  abortSearch = false;
}
