#include "search/helper_depths.h"

#include "search/search_params.h"

namespace {
// Depth schedule of the helper threads, by threadId mod 16: after depth d
// the thread goes to d + 1, or further by the skip when (slot + d + 1) is a
// multiple of the period. The skips (a base of one to three plies, plus
// HELPER_SKIP_EXTRA: up to five plies past a helper's last iteration)
// spread the helpers over the next few iterations, so that the shared table
// holds deeper results by the time thread 0's iteration reaches them.
constexpr int SKIP_PERIOD[16] = {1, 2, 2, 4, 4, 3, 2, 5, 4, 3, 2, 6, 5, 4, 3, 2};
constexpr int SKIP_BASE[16] = {1, 1, 1, 2, 2, 2, 1, 3, 2, 2, 1, 3, 3, 2, 2, 1};
// Under a depth limit, a thread whose next depth comes within this many plies
// of it searches the limit at once: every thread then works on the last
// iteration, and the first to complete it ends the search. The iterations in
// between would only have fed the table.
constexpr int LIMIT_REACH = 3;
}  // namespace

int nextHelperDepth(int threadId, int depth) {
  const int slot = threadId % 16;
  const int next = depth + 1;
  if (!HELPER_STAGGER) return next;
  return (slot + next) % SKIP_PERIOD[slot] == 0 ? next + SKIP_BASE[slot] + HELPER_SKIP_EXTRA : next;
}

int helperDepthTowards(int threadId, int depth, int limit) {
  const int next = nextHelperDepth(threadId, depth);
  return limit - next <= LIMIT_REACH ? limit : next;
}
