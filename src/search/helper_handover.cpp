/*
 * Passes finished iterations between search threads under one mutex: a publisher overwrites its
 * own slot and, if strictly deeper, the shared record, and readers copy entries out. An atomic
 * mirror of the record's depth spares readers the lock when nothing deeper is there. Depth 0 marks
 * an entry empty, so clearing resets depths and leaves old scores behind.
 */
#include "search/helper_handover.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::mutex recordMutex;
CompletedIteration record{0, 0, {0, {}}};
// Every thread's latest, by thread id; depth 0 for none.
CompletedIteration latest[MAX_THREADS];
// The record's depth, read without the lock by thread 0 after each iteration.
std::atomic<int> recordDepth{0};

}  // namespace

void clearCompletedIteration() {
  std::lock_guard<std::mutex> lock(recordMutex);
  record.depth = 0;
  record.pv.count = 0;
  for (CompletedIteration& it : latest) it.depth = 0;
  recordDepth.store(0, std::memory_order_relaxed);
}

namespace {
void copyIteration(int depth, int score, const PrincipalVariation& pv, CompletedIteration& to) {
  to.depth = depth;
  to.score = score;
  to.pv.count = pv.count;
  // Moves past pv.count in the target are leftovers.
  std::copy(pv.moves, pv.moves + pv.count, to.pv.moves);
}
}  // namespace

void publishCompletedIteration(int threadId, int depth, int score, const PrincipalVariation& pv) {
  // Readers use pv.moves[0] unchecked, so an empty line must not be stored.
  if (pv.count < 1 || threadId < 0 || threadId >= MAX_THREADS) return;
  std::lock_guard<std::mutex> lock(recordMutex);
  copyIteration(depth, score, pv, latest[threadId]);
  // With the record at 12, another 12 updates only latest; a 13 updates both.
  if (depth <= record.depth) return;
  copyIteration(depth, score, pv, record);
  recordDepth.store(depth, std::memory_order_relaxed);
}

int completedIterationDepth() { return recordDepth.load(std::memory_order_relaxed); }

bool completedIterationDeeperThan(int depth, CompletedIteration& out) {
  // A stale value here only delays the takeover; the test under the lock decides.
  if (recordDepth.load(std::memory_order_relaxed) <= depth) return false;
  std::lock_guard<std::mutex> lock(recordMutex);
  if (record.depth <= depth) return false;
  copyIteration(record.depth, record.score, record.pv, out);
  return true;
}

bool latestIterationOf(int threadId, CompletedIteration& out) {
  if (threadId < 0 || threadId >= MAX_THREADS) return false;
  std::lock_guard<std::mutex> lock(recordMutex);
  const CompletedIteration& it = latest[threadId];
  if (it.depth < 1) return false;
  copyIteration(it.depth, it.score, it.pv, out);
  return true;
}
