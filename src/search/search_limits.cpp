// The limits polled inside the tree search: the clock, read by thread 0 alone,
// and the node total of all threads, read by every thread when a node limit is set.
#include <limits>

#include "search/completed_iteration.h"
#include "search/search.h"
#include "search/search_flags.h"

uint64_t hardTimeLimit = std::numeric_limits<int64_t>::max();
uint64_t searchNodeLimit = 0;

namespace {

constexpr uint64_t CLOCK_POLL_INTERVAL = 1024;

// With a node limit every thread checks the total this often, so that all of
// them together pass the limit by at most half the allowed excess of 1% + 2048.
uint64_t nodePollInterval() {
  const uint64_t slack = searchNodeLimit / 100 + 2048;
  const uint64_t interval = slack / (2 * uint64_t(threadCount));
  return interval < 1 ? 1 : interval > CLOCK_POLL_INTERVAL ? CLOCK_POLL_INTERVAL : interval;
}

uint64_t totalNodes() {
  uint64_t total = 0;
  for (int i = 0; i < threadCount; ++i) total += threadDataList[i]->nodes.load(std::memory_order_relaxed);
  return total;
}

}  // namespace

uint64_t firstPollNodes(bool mainThread) {
  if (searchNodeLimit) return nodePollInterval();
  return mainThread ? CLOCK_POLL_INTERVAL - 1 : std::numeric_limits<uint64_t>::max();
}

void pollSearchLimits(SearchThreadData& td) {
  const bool mainThread = &td == threadDataList[0].get();
  const uint64_t nodes = td.nodes.load(std::memory_order_relaxed);
  td.nextPollNodes = nodes + (searchNodeLimit ? nodePollInterval() : CLOCK_POLL_INTERVAL);
  // Thread 0 gives up an iteration that a helper has completed already;
  // that is no limit, so it holds while pondering too.
  if (mainThread && td.iterationDepth > 0) {
    const int completed = completedIterationDepth();
    if (completed >= td.iterationDepth && completed <= td.takeOverLimit) td.abandonIteration = true;
  }
  // No limit applies while the opponent thinks. After ponderhit a ponder
  // search that has gone past its depth limit answers at once (the first
  // iteration always completes).
  if (pondering.load(std::memory_order_relaxed)) return;
  const bool pastDepthLimit = td.iterationDepth > 1 && td.iterationDepth > td.depthLimit;
  if ((mainThread && (hardTimeLimit < uint64_t(elapsedMilliseconds()) || pastDepthLimit)) ||
      (searchNodeLimit && totalNodes() >= searchNodeLimit))
    abortSearch = true;
}
