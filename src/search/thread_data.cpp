/*
 * Keeps one search record per thread in a list that follows the thread count. A new search resets
 * killers and counters in startSearch but leaves the history tables and evaluation caches alone,
 * so these last until a clear function here empties them.
 */
#include "search/thread_data.h"

#include <cstring>

std::vector<std::unique_ptr<SearchThreadData>> threadDataList;
int threadCount = 1;

std::unique_ptr<SearchThreadData> newThreadData() {
  auto td = std::make_unique<SearchThreadData>();
  td->selDepth = 0;
  std::memset(td->killers, 0, sizeof(td->killers));
  std::memset(td->history, 0, sizeof(td->history));
  std::memset(td->captureHistory, 0, sizeof(td->captureHistory));
  std::memset(td->counterMoveHistory, 0, sizeof(td->counterMoveHistory));
  std::memset(td->followUpHistory, 0, sizeof(td->followUpHistory));
  td->nodes = 0;
  td->tbHits = 0;
  td->nextPollNodes = 0;
  // The bound is inclusive because the stack has MAX_PLY + 1 entries, plies 0 to 128.
  for (int i = 0; i <= MAX_PLY; ++i) td->searchStack[i] = SearchStackEntry{i, NO_EVAL, nullptr, nullptr};
  std::memset(td->historyKeys, 0, sizeof(td->historyKeys));
  td->historyRootIndex = 0;
  td->historyCount = 0;
  clearEvalCaches(td->evalCaches);
  return td;
}

// Going from 2 to 4 keeps records 0 and 1 with their tables and appends two fresh ones; shrinking
// destroys records from the end, so no search may be running. n must be at least 1, since
// startSearch always uses record 0.
void setThreadCount(int n) {
  threadCount = n;
  while (static_cast<int>(threadDataList.size()) < n) threadDataList.push_back(newThreadData());
  while (static_cast<int>(threadDataList.size()) > n) threadDataList.pop_back();
}

void clearOrderingTables() {
  for (auto& td : threadDataList) {
    std::memset(td->history, 0, sizeof(td->history));
    std::memset(td->captureHistory, 0, sizeof(td->captureHistory));
    std::memset(td->counterMoveHistory, 0, sizeof(td->counterMoveHistory));
    std::memset(td->followUpHistory, 0, sizeof(td->followUpHistory));
  }
}

void clearThreadEvalCaches() {
  for (auto& td : threadDataList) clearEvalCaches(td->evalCaches);
}
