#include "search/time_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "search/helper_handover.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/strength_limit.h"

int64_t searchStartTime = 0;
uint64_t hardTimeLimit = std::numeric_limits<int64_t>::max();
uint64_t searchNodeLimit = 0;

namespace {
// Sudden death close to the time control, by moves to go.
constexpr double allotmentFactors[10] = {1.0, 0.99, 0.38, 0.28, 0.23, 0.2, 0.18, 0.16, 0.14, 0.12};
constexpr double maxAllotmentFactors[10] = {1.0, 0.99, 0.74, 0.66, 0.62, 0.59, 0.56, 0.54, 0.52, 0.51};

int32_t toInt32(double value) { return int32_t(std::clamp(value, -2147483648.0, 2147483647.0)); }

constexpr uint64_t CLOCK_POLL_INTERVAL = 1024;

// With a node limit every thread checks the total this often, so that all of
// them together pass the limit by at most half the allowed excess of 1% + 2048;
// a strength budget, small at the lowest levels, by at most an eighth of it.
uint64_t nodePollInterval() {
  const bool strengthBudget = searchStrength.active && searchStrength.limit.nodes == searchNodeLimit;
  const uint64_t slack = strengthBudget ? searchNodeLimit / 8 : searchNodeLimit / 100 + 2048;
  const uint64_t interval = slack / (2 * uint64_t(threadCount));
  return interval < 1 ? 1 : interval > CLOCK_POLL_INTERVAL ? CLOCK_POLL_INTERVAL : interval;
}

uint64_t totalNodes() {
  uint64_t total = 0;
  for (int i = 0; i < threadCount; ++i) total += threadDataList[i]->nodes.load(std::memory_order_relaxed);
  return total;
}

}  // namespace

// Allocation.
Allotment allocateTime(int64_t ownTime, int64_t increment, std::optional<int64_t> clientMovesToGo, int moveNumber,
                       int bufferTime) {
  int64_t movesToGo = 40 - std::min(moveNumber, 80) / 10;
  // A movestogo of 0 or less would divide by zero: one move is the least there is.
  if (clientMovesToGo) movesToGo = std::min(movesToGo, std::max<int64_t>(*clientMovesToGo, 1));
  const int64_t timeLeft = std::max<int64_t>(ownTime - bufferTime, 0);
  const int64_t share = timeLeft / movesToGo;
  const int64_t base = std::max<int64_t>(std::min<int64_t>(bufferTime, ownTime) / 100, increment + share);
  Allotment result;
  if (movesToGo <= 9 && increment == 0) {
    result.maxAllotment = toInt32(std::min(double(timeLeft) * maxAllotmentFactors[movesToGo], double(base) * 5.0));
    result.allotment = toInt32(std::max(double(int64_t(double(timeLeft) * allotmentFactors[movesToGo])), double(base)));
  } else {
    result.maxAllotment = toInt32(std::min(double(timeLeft) * 0.95, double(base) * 5.0));
    result.allotment = toInt32(std::min<double>(double(base), double(result.maxAllotment / 3)));
  }
  return result;
}

// Decisions.
uint64_t hardTimeLimitFor(const TimeManagement& tm, int rootMoveCount) {
  uint64_t limit;
  switch (tm.mode) {
    case MODE_CLOCK: limit = uint64_t(std::max(tm.maxAllotment, 0)); break;
    case MODE_MOVE_TIME: limit = uint64_t(std::max(tm.allotment, 0)); break;
    default: limit = std::numeric_limits<int64_t>::max(); break;
  }
  // With one legal move there is nothing to decide: answer almost at once.
  if (rootMoveCount == 1 && tm.mode == MODE_CLOCK) limit = std::min<uint64_t>(limit / 32, 1000);
  return limit;
}

double iterationFactor(double timeFactor) { return (2 * timeFactor + 1) / 3; }

bool acceptsLateFailHigh(const TimeManagement& tm, bool previousBestMove, int64_t elapsed) {
  return previousBestMove && tm.mode == MODE_CLOCK && double(elapsed) >= SOFT_FRACTION * tm.allotment;
}

void updateStability(bool bestMoveKept, int& stability, double& f) {
  if (bestMoveKept) {
    ++stability;
    f *= BEST_MOVE_KEPT;
  } else {
    stability = 1;
    f = f < 1.0 ? BEST_MOVE_CHANGED : f * BEST_MOVE_CHANGED;
  }
}

double nextTimeFactor(const TimeManagement& tm, bool mainThread, double f, int prevScore, int score) {
  if (!mainThread || tm.mode != MODE_CLOCK) return 1.0;
  const double root = std::sqrt(std::abs(double(prevScore) - double(score)));
  return f * std::min(SCORE_CHANGE_BASE + root / SCORE_CHANGE_DIVISOR, double(SCORE_CHANGE_CAP));
}

double helperDisagreementFactor(const Move* helperMoves, int count, Move bestMove, double weight) {
  int helpers = 0, disagreeing = 0;
  for (int i = 0; i < count; ++i) {
    if (helperMoves[i] == MOVE_NONE) continue;
    ++helpers;
    disagreeing += helperMoves[i] != bestMove;
  }
  return helpers ? 1.0 + weight * disagreeing / helpers : 1.0;
}

bool earlyExitWorthTrying(const TimeManagement& tm, bool pondering, int multiPV, int stability, int depth,
                          int64_t elapsed, int score) {
  return !pondering && tm.mode == MODE_CLOCK && multiPV == 1 && stability > depth / 5 + 7 &&
         tm.allotment / 16 < elapsed && elapsed < tm.allotment / 2 && score >= -DECISIVE_SCORE &&
         score <= DECISIVE_SCORE;
}

int earlyExitBound(int score, int depth) { return score - std::abs(score) / 3 - depth - 150; }

int earlyExitDepth(int depth) { return depth - depth / 8 - 4; }

bool startsNextIteration(const TimeManagement& tm, bool pondering, int64_t elapsed, double timeFactor, int nextDepth) {
  const bool deeper = nextDepth <= MAX_DEPTH;
  if (tm.mode == MODE_CLOCK)
    return (double(elapsed) < tm.allotment * SOFT_FRACTION * timeFactor || pondering) && deeper;
  if (pondering) return deeper;
  if (tm.mode == MODE_MOVE_TIME) return elapsed < tm.allotment && deeper;
  if (tm.mode == MODE_DEPTH) return tm.allotment >= nextDepth;
  return false;  // no limit given yet: one iteration
}

bool provesMate(int score, int mateLimit) {
  return mateLimit > 0 && score > MATE_BOUND - 1 && (MATE_SCORE - score) / 2 + 1 <= mateLimit;
}

// Polling the limits inside the tree: the clock, read by thread 0 alone, and
// the node total of all threads, read by every thread when a node limit is set.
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
