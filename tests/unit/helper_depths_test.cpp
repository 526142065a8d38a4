// The depth schedule of the helper threads.
#include <gtest/gtest.h>

#include <vector>

#include "search/helper_depths.h"
#include "search/search_params.h"

namespace {

TEST(HelperDepths, HelperDepthSchedule) {
  struct Case {
    int threadId;
    std::vector<int> depths;
  } cases[] = {
      {1, {1, 2, 5, 6, 9, 10}},
      {2, {1, 4, 5, 8, 9}},
      {3, {1, 2, 3, 4, 8, 12, 16, 20, 24}},
      {5, {1, 2, 3, 7, 8, 9}},
      {7, {1, 2, 7, 12, 17, 22}},
      {11, {1, 2, 3, 4, 5, 6, 11, 12, 17, 18}},
      {16, {1, 4, 7, 10}},
      {17, {1, 2, 5, 6, 9}},
      // The other slots of the sixteen, so that every helper's row is pinned.
      {4, {1, 2, 3, 7, 11, 15, 19, 23}},
      {6, {1, 4, 5, 8, 9, 12, 13}},
      {8, {1, 2, 3, 7, 11, 15, 19, 23}},
      {9, {1, 2, 6, 7, 8, 12}},
      {10, {1, 4, 5, 8, 9, 12, 13}},
      {12, {1, 2, 7, 12, 17, 22}},
      {13, {1, 2, 6, 10, 14, 18, 22}},
      {14, {1, 2, 3, 7, 8, 9}},
      {15, {1, 2, 5, 6, 9, 10, 13}},
  };
  for (const Case& c : cases) {
    std::vector<int> depths = {1};
    while (depths.size() < c.depths.size()) depths.push_back(nextHelperDepth(c.threadId, depths.back()));
    EXPECT_EQ(depths, c.depths) << "thread " << c.threadId;
  }
}

// Under a depth limit the helpers gather on it from three plies below, and
// never pass it; without one the schedule stands.
TEST(HelperDepths, HelpersGoToANearDepthLimitAtOnce) {
  struct Case {
    int threadId, depth, limit, next;
  } cases[] = {
      {7, 12, 20, 20},         // scheduled 17
      {4, 15, 20, 20},         // scheduled 19
      {1, 18, 20, 20},         // scheduled 21, past it
      {3, 12, 20, 16},         // scheduled 16: four below
      {2, 13, 20, 16},         // likewise
      {1, 19, 20, 20},         // scheduled 20
      {1, 3, 5, 5},            // a shallow limit is reached from the start
      {7, 12, MAX_DEPTH, 17},  // no limit
  };
  for (const Case& c : cases)
    EXPECT_EQ(helperDepthTowards(c.threadId, c.depth, c.limit), c.next)
        << "thread " << c.threadId << " after " << c.depth << " under " << c.limit;
}

}  // namespace
