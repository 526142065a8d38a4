#include "search/time_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// Depth schedule of the helper threads, by threadId mod 16: after depth d
// the thread goes to d + 1, or further by the skip when (slot + d + 1) is a
// multiple of the period. The skips, up to five plies past a helper's last
// iteration, spread the helpers over the next few iterations, so that the
// shared table holds deeper results by the time thread 0's iteration
// reaches them.
constexpr int SKIP_PERIOD[16] = {1, 2, 2, 4, 4, 3, 2, 5, 4, 3, 2, 6, 5, 4, 3, 2};
constexpr int SKIP_DEPTHS[16] = {2, 2, 2, 3, 3, 3, 2, 4, 3, 3, 2, 4, 4, 3, 3, 2};
// Under a depth limit, a thread whose next depth comes within this many plies
// of it searches the limit at once: every thread then works on the last
// iteration, and the first to complete it ends the search. The iterations in
// between would only have fed the table.
constexpr int LIMIT_REACH = 3;
}  // namespace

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

int nextHelperDepth(int threadId, int depth) {
  const int slot = threadId % 16;
  const int next = depth + 1;
  return (slot + next) % SKIP_PERIOD[slot] == 0 ? next + SKIP_DEPTHS[slot] : next;
}

int helperDepthTowards(int threadId, int depth, int limit) {
  const int next = nextHelperDepth(threadId, depth);
  return limit - next <= LIMIT_REACH ? limit : next;
}
