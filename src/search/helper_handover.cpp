#include "search/helper_handover.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::mutex recordMutex;
CompletedIteration record{0, 0, {0, {}}};
// The record's depth, read without the lock by thread 0 after each iteration.
std::atomic<int> recordDepth{0};

}  // namespace

void clearCompletedIteration() {
  std::lock_guard<std::mutex> lock(recordMutex);
  record.depth = 0;
  record.pv.count = 0;
  recordDepth.store(0, std::memory_order_relaxed);
}

void publishCompletedIteration(int depth, int score, const PrincipalVariation& pv) {
  if (pv.count < 1 || depth <= recordDepth.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(recordMutex);
  if (depth <= record.depth) return;
  record.depth = depth;
  record.score = score;
  record.pv.count = pv.count;
  std::copy(pv.moves, pv.moves + pv.count, record.pv.moves);
  recordDepth.store(depth, std::memory_order_relaxed);
}

int completedIterationDepth() { return recordDepth.load(std::memory_order_relaxed); }

bool completedIterationDeeperThan(int depth, CompletedIteration& out) {
  if (recordDepth.load(std::memory_order_relaxed) <= depth) return false;
  std::lock_guard<std::mutex> lock(recordMutex);
  if (record.depth <= depth) return false;
  out.depth = record.depth;
  out.score = record.score;
  out.pv.count = record.pv.count;
  std::copy(record.pv.moves, record.pv.moves + record.pv.count, out.pv.moves);
  return true;
}
