// startSearch: the entry of every search. Builds the root move list, prepares
// every thread's record, applies the client's root move restriction and then
// the tablebase ranking of the moves it allows, sets the time limits and runs
// iterative deepening on one or more threads.
#include <algorithm>
#include <limits>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "search/helper_handover.h"
#include "search/iterative_deepening.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/strength_limit.h"
#include "search/time_manager.h"
#include "search/tt.h"
#include "search/wdl_model.h"
#include "tablebase/tablebase.h"

int32_t multiPV = 1;
bool chess960 = false;
int tbProbeLimit = 0;
bool silentSearch = false;
SearchResult lastSearchResult;
int32_t syzygyProbeDepth = 1;
int32_t syzygyProbeLimit = 6;

namespace {

// Checkmate or stalemate at the root: nothing to search, but the result is
// known at once; an analysis or a ponder search still answers only when the
// client lets it.
void answerWithoutMoves(const Board& board, const TimeManagement& timeManagement) {
  const int side = board.sideToMove;
  const bool mated = attackersTo(board, side ^ 1, board.kingSquare[side]) != 0;
  if (!silentSearch)
    writeLine(std::string(mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0") +
              (showWdl ? (mated ? " wdl 0 0 1000" : " wdl 0 1000 0") : ""));
  abortSearch = true;
  waitForRelease(timeManagement.infinite);
  searchStopped = true;
  lastSearchResult = SearchResult{};
  if (!silentSearch) writeLine("bestmove (none)");
}

// Every thread's record cleared for a new search; the helpers take the
// first thread's game history.
void prepareThreads(const Board& board) {
  for (int i = 0; i < threadCount; ++i) {
    SearchThreadData& td = *threadDataList[i];
    td.selDepth = 0;
    std::fill(&td.killers[0][0], &td.killers[0][0] + KILLER_PLIES * 2, MOVE_NONE);
    td.nodes = 0;
    td.tbHits = 0;
    td.nextPollNodes = firstPollNodes(i == 0);
    td.iterationDepth = 0;
    td.abandonIteration = false;
    if (useNnue) prepareAccumulatorStack(td.accumulators, board);
    if (i > 0) {
      const SearchThreadData& first = *threadDataList[0];
      std::copy(first.historyKeys, first.historyKeys + HISTORY_CAPACITY, td.historyKeys);
      td.historyRootIndex = first.historyRootIndex;
      td.historyCount = first.historyCount;
    }
  }
}

// The root moves the client's restriction allows, in their order. A
// restriction that matches no legal move cannot be honoured: all are kept.
void restrictRootMoves(MoveList& rootMoves, const MoveList& searchMoves) {
  if (searchMoves.empty()) return;
  MoveList kept;
  for (const Move m : rootMoves)
    for (const Move wanted : searchMoves)
      if (m == wanted) {
        kept.push(m);
        break;
      }
  if (!kept.empty()) rootMoves = kept;
}

// What the tablebases say of the root position.
struct RootTablebaseResult {
  int32_t value = 0;
  bool hit = false;
};

// The root moves ranked by the tablebases, their probes counted on the first thread.
RootTablebaseResult rankByTablebases(const Board& board, MoveList& rootMoves) {
  SearchThreadData& first = *threadDataList[0];
  tbProbeLimit = std::min<int>(maxTablebasePieces, syzygyProbeLimit);
  RootTablebaseResult result;
  uint64_t rootTbHits = 0;
  rankRootMoves(board, rootMoves, first.historyKeys, first.historyCount, tbProbeLimit, result.value, result.hit,
                rootTbHits);
  first.tbHits = first.tbHits + rootTbHits;
  return result;
}

// Iterative deepening on every thread, the first one on the caller's.
void runThreads(const Board& board, const TimeManagement& timeManagement, const MoveList& rootMoves,
                RootTablebaseResult tablebase) {
  if (threadCount < 2) {
    iterativeDeepening(board, timeManagement, rootMoves, tablebase.value, tablebase.hit, 0);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(threadCount);
  for (int i = 0; i < threadCount; ++i)
    threads.emplace_back(iterativeDeepening, std::cref(board), std::cref(timeManagement), rootMoves, tablebase.value,
                         tablebase.hit, i);
  for (std::thread& thread : threads) thread.join();
  abortSearch = false;
}

// Below full strength: this move's settings, and a node budget on top of
// the client's limits.
void limitStrength() {
  const int elo = targetElo(strengthOptions);
  searchStrength = SearchStrength{};
  if (elo == 0) return;
  searchStrength = SearchStrength{true, strengthLimitFor(elo), nextStrengthSeed()};
  const uint64_t budget = searchStrength.limit.nodes;
  if (budget && (!searchNodeLimit || budget < searchNodeLimit)) searchNodeLimit = budget;
}

}  // namespace

void startSearch(const Board* board, const TimeManagement* timeManagement, const MoveList* searchMoves) {
  // The clock starts with the go command, before anything that takes time.
  searchStartTime = steadyNanoseconds();
  searchNodeLimit = timeManagement->nodeLimit;
  limitStrength();
  MoveList rootMoves = legalMoves(*board, board->sideToMove);
  if (rootMoves.empty()) {
    answerWithoutMoves(*board, *timeManagement);
    return;
  }
  prepareThreads(*board);
  restrictRootMoves(rootMoves, *searchMoves);
  const RootTablebaseResult tablebase = rankByTablebases(*board, rootMoves);
  hardTimeLimit = hardTimeLimitFor(*timeManagement, rootMoves.count);
  ttNewSearch();
  clearCompletedIteration();
  runThreads(*board, *timeManagement, rootMoves, tablebase);
}
