// The vote among the threads' latest completed iterations.
#include <gtest/gtest.h>

#include <vector>

#include "search/thread_choice.h"

namespace {

// Three move codes that differ from one another. No board is set up, so the cases use them only to
// tell agreeing threads from disagreeing ones.
constexpr Move A = makeMoveCode(12, 28, 0), B = makeMoveCode(6, 21, 0), C = makeMoveCode(11, 27, 0);

// minDepth 0 lets every result vote; a floor of thread 0's own depth (12
// in the second group) leaves shallower results out unless they prove a win.
TEST(ThreadChoice, VotesByDepthAndScore) {
  struct Case {
    const char* what;
    // The position in the list is the thread number. Each entry holds move, depth and score;
    // MOVE_NONE or depth 0 marks a thread that has no result to offer.
    std::vector<ThreadResult> results;
    int chosen;
    // Follows the chosen thread in each row, so a row ending in 1, 12 expects thread 1 under a
    // floor of 12. Both are plain ints: swapping them still compiles and tests something else.
    int minDepth;
  } cases[] = {
      {"thread 0 alone", {{A, 12, 30}}, 0, 0},
      {"all agree", {{A, 12, 30}, {A, 14, 35}, {A, 13, 20}}, 0, 0},
      {"thread 0 keeps a tie", {{A, 12, 30}, {B, 12, 30}}, 0, 0},
      {"two deeper helpers outvote thread 0", {{A, 10, 30}, {B, 12, 30}, {B, 12, 28}}, 1, 0},
      {"a better score outvotes two threads", {{A, 12, 10}, {B, 12, 100}, {A, 12, 10}}, 1, 0},
      {"the winning move from its deepest helper", {{A, 10, 0}, {B, 11, 50}, {B, 14, 50}}, 2, 0},
      {"the shortest mate", {{A, 15, 50}, {B, 10, MATE_SCORE - 9}, {C, 12, MATE_SCORE - 5}}, 2, 0},
      {"thread 0's mate stands", {{A, 10, MATE_SCORE - 7}, {B, 20, 300}, {B, 20, 300}}, 0, 0},
      {"a helper escapes thread 0's mate", {{A, 12, -(MATE_SCORE - 6)}, {B, 10, -50}}, 1, 0},
      {"thread 0 completed nothing", {{MOVE_NONE, 0, 0}, {B, 5, 10}}, 1, 0},
      {"helpers without results", {{A, 3, 10}, {MOVE_NONE, 0, 0}, {B, 0, 500}}, 0, 0},
      {"nobody completed anything", {{MOVE_NONE, 0, 0}, {MOVE_NONE, 0, 0}}, 0, 0},
      {"a shallower, more hopeful helper has no vote", {{A, 12, 10}, {B, 11, 100}, {B, 11, 100}}, 0, 12},
      {"a helper at thread 0's depth still outvotes it", {{A, 12, 10}, {B, 12, 100}, {B, 11, 100}}, 1, 12},
      {"only the deep results count", {{A, 12, 10}, {B, 13, 40}, {A, 9, 100}, {C, 14, 30}}, 1, 12},
      {"a shallower helper's proven win still counts", {{A, 12, 50}, {B, 8, MATE_SCORE - 5}}, 1, 12},
      {"a shallower helper escaping thread 0's mate does not", {{A, 12, -(MATE_SCORE - 6)}, {B, 10, -50}}, 0, 12},
  };
  // The list's size is passed as the thread count, so a case may have any number of threads.
  for (const Case& c : cases)
    EXPECT_EQ(chooseThreadResult(c.results.data(), int(c.results.size()), c.minDepth), c.chosen) << c.what;
}

}  // namespace
