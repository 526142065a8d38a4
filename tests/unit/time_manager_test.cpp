// The time manager's allocation and the search clock's decisions, as tables
// of cases worked out by hand from the rules.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "search/time_manager.h"

namespace {

TimeManagement clock(int allotment, int maxAllotment = 0) {
  TimeManagement tm;
  tm.mode = MODE_CLOCK;
  tm.allotment = allotment;
  tm.maxAllotment = maxAllotment;
  return tm;
}

TimeManagement limit(int mode, int allotment) {
  TimeManagement tm;
  tm.mode = mode;
  tm.allotment = allotment;
  return tm;
}

constexpr uint64_t NO_LIMIT = uint64_t(std::numeric_limits<int64_t>::max());

TEST(TimeManager, ClockArithmetic) {
  struct Case {
    int64_t time, increment;
    std::optional<int64_t> movesToGo;
    int moveNumber, buffer;
    int32_t allotment, maxAllotment;
  } cases[] = {
      {60000, 0, std::nullopt, 1, 300, 1492, 7460},    // 40 moves to go, no increment
      {10000, 100, std::nullopt, 30, 300, 362, 1810},  // 37 moves to go from move 30
      {5000, 0, 5, 20, 300, 940, 2773},                // sudden death near the control
      {2000, 0, 1, 1, 300, 1700, 1683},                // one move to go: the target may pass the limit
      {2000, 0, 0, 1, 300, 1700, 1683},                // movestogo 0 counts as 1
      {2000, 0, -4, 1, 300, 1700, 1683},
      {250, 0, std::nullopt, 1, 300, 0, 0},  // at or below the buffer
      {3000, 0, 3, 1, 300, 900, 1782},
      {100000, 0, std::nullopt, 85, 0, 3125, 15625},  // 32 moves to go from move 80 on
      {20000, 5000, 2, 1, 300, 6238, 18715},          // an increment avoids the sudden-death factors
  };
  for (const Case& c : cases) {
    const Allotment a = allocateTime(c.time, c.increment, c.movesToGo, c.moveNumber, c.buffer);
    EXPECT_EQ(a.allotment, c.allotment) << c.time << " " << c.increment << " " << c.movesToGo.value_or(-99);
    EXPECT_EQ(a.maxAllotment, c.maxAllotment) << c.time << " " << c.increment;
  }
}

TEST(TimeManager, HardLimitByModeAndTheSingleMoveCut) {
  struct Case {
    TimeManagement tm;
    int rootMoves;
    uint64_t expected;
  } cases[] = {
      {clock(1000, 5000), 20, 5000},
      {clock(1000, 5000), 1, 156},    // 5000 / 32
      {clock(9000, 64000), 1, 1000},  // 2000, but never above a second
      {clock(100, -5), 20, 0},
      {limit(MODE_MOVE_TIME, 1000), 20, 1000},
      {limit(MODE_MOVE_TIME, 1000), 1, 1000},  // the cut is for clocks only
      {limit(MODE_DEPTH, 9), 20, NO_LIMIT},
      {limit(MODE_NONE, 0), 1, NO_LIMIT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hardTimeLimitFor(c.tm, c.rootMoves), c.expected) << c.tm.mode << " " << c.tm.maxAllotment;
}

TEST(TimeManager, IterationFactors) {
  EXPECT_DOUBLE_EQ(iterationFactor(1.0), 1.0);
  EXPECT_DOUBLE_EQ(iterationFactor(1.56), 4.12 / 3);
  EXPECT_DOUBLE_EQ(iterationFactor(0.5), 2.0 / 3);
  EXPECT_DOUBLE_EQ(FAIL_LOW_GROWTH, 1.15);

  struct Case {
    bool kept;
    int stability;
    double f;
    int stabilityAfter;
    double fAfter;
  } cases[] = {
      {true, 3, 1.0, 4, 0.92},
      {true, -128, 1.5, -127, 1.38},
      {false, 7, 0.9, 1, 1.3},  // below 1 the factor jumps to 1.3
      {false, 7, 1.2, 1, 1.56},
  };
  for (const Case& c : cases) {
    int stability = c.stability;
    double f = c.f;
    updateStability(c.kept, stability, f);
    EXPECT_EQ(stability, c.stabilityAfter);
    EXPECT_DOUBLE_EQ(f, c.fAfter);
  }

  struct ScoreCase {
    TimeManagement tm;
    bool main;
    double f;
    int prevScore, score;
    double expected;
  } scoreCases[] = {
      {clock(1000), true, 1.3, NO_SCORE, 20, 1.56},  // the first iteration: a huge change, capped
      {clock(1000), true, 1.0, 10, 14, 1.0},         // sqrt 4 = 2: 0.92 + 0.08
      {clock(1000), true, 1.0, 0, 48, 0.92 + 6.928203230275509 / 25},
      {clock(1000), true, 1.0, 0, 49, 1.2},  // sqrt 49 = 7 reaches the cap
      {clock(1000), true, 2.0, 30, -19, 2.4},
      {clock(1000), false, 1.3, 0, 400, 1.0},  // helpers keep 1
      {limit(MODE_MOVE_TIME, 1000), true, 1.3, 0, 400, 1.0},
  };
  for (const ScoreCase& c : scoreCases)
    EXPECT_NEAR(nextTimeFactor(c.tm, c.main, c.f, c.prevScore, c.score), c.expected, 1e-12)
        << c.prevScore << " " << c.score;
}

// The helpers' say: the share of those with a result that name another move.
TEST(TimeManager, HelperDisagreementStretchesTheFactor) {
  const Move A = makeMoveCode(12, 28, 0), B = makeMoveCode(6, 21, 0), C = makeMoveCode(11, 27, 0);
  struct Case {
    const char* what;
    std::vector<Move> helpers;
    double weight, expected;
  } cases[] = {
      {"all agree", {A, A, A}, 0.5, 1.0},
      {"one of three disagrees", {A, B, A}, 0.6, 1.2},
      {"all disagree, on two moves", {B, C, B}, 0.5, 1.5},
      {"helpers without a result have no say", {MOVE_NONE, B, MOVE_NONE}, 0.4, 1.4},
      {"no helper has a result", {MOVE_NONE, MOVE_NONE}, 0.5, 1.0},
      {"no weight", {B, C}, 0.0, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(helperDisagreementFactor(c.helpers.data(), int(c.helpers.size()), A, c.weight), c.expected)
        << c.what;
}

// With the best move and the score unchanged, the factor settles where
// t = (2t + 1) / 3 * 0.92 * 0.92, about 0.6475, and iterations stop
// starting after about 0.55 of the allotment.
TEST(TimeManager, StableSearchesSettleNearTwoThirdsOfTheBudget) {
  double timeFactor = 1.0;
  int stability = 0;
  for (int i = 0; i < 60; ++i) {
    double f = iterationFactor(timeFactor);
    updateStability(true, stability, f);
    timeFactor = nextTimeFactor(clock(10000), true, f, 35, 35);
  }
  EXPECT_NEAR(timeFactor, 0.6475, 0.0005);
  EXPECT_TRUE(startsNextIteration(clock(10000), false, 5500, timeFactor, 20));
  EXPECT_FALSE(startsNextIteration(clock(10000), false, 5510, timeFactor, 20));
}

TEST(TimeManager, LateFailHighIsAcceptedOnTheEstablishedMoveNearTheEnd) {
  EXPECT_TRUE(acceptsLateFailHigh(clock(1000), true, 850));  // 0.85 x 1000
  EXPECT_FALSE(acceptsLateFailHigh(clock(1000), true, 849));
  EXPECT_FALSE(acceptsLateFailHigh(clock(1000), false, 2000));
  EXPECT_FALSE(acceptsLateFailHigh(limit(MODE_MOVE_TIME, 1000), true, 2000));
}

TEST(TimeManager, EarlyExit) {
  struct Case {
    TimeManagement tm;
    bool pondering;
    int multiPV, stability, depth;
    int64_t elapsed;
    int score;
    bool expected;
  } cases[] = {
      {clock(1000), false, 1, 10, 10, 100, 30, true},  // stability above 10 / 5 + 7
      {clock(1000), false, 1, 9, 10, 100, 30, false},
      {clock(1000), false, 1, 13, 30, 100, 30, false},  // 30 / 5 + 7 = 13
      {clock(1000), false, 1, 10, 10, 63, 30, true},    // past a sixteenth: 62
      {clock(1000), false, 1, 10, 10, 62, 30, false},
      {clock(1000), false, 1, 10, 10, 499, 30, true},  // before half
      {clock(1000), false, 1, 10, 10, 500, 30, false},
      {clock(1000), false, 1, 10, 10, 100, 2499, true},
      {clock(1000), false, 1, 10, 10, 100, -2500, false},
      {clock(1000), true, 1, 10, 10, 100, 30, false},   // never while pondering
      {clock(1000), false, 2, 10, 10, 100, 30, false},  // nor with several lines
      {limit(MODE_MOVE_TIME, 1000), false, 1, 10, 10, 100, 30, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(earlyExitWorthTrying(c.tm, c.pondering, c.multiPV, c.stability, c.depth, c.elapsed, c.score), c.expected)
        << c.stability << " " << c.depth << " " << c.elapsed << " " << c.score;

  EXPECT_EQ(earlyExitBound(90, 12), -102);  // 90 - 30 - 12 - 150
  EXPECT_EQ(earlyExitBound(-90, 12), -282);
  EXPECT_EQ(earlyExitDepth(12), 7);  // 12 - 1 - 4
  EXPECT_EQ(earlyExitDepth(20), 14);
}

TEST(TimeManager, NextIterationByMode) {
  struct Case {
    TimeManagement tm;
    bool pondering;
    int64_t elapsed;
    double timeFactor;
    int nextDepth;
    bool expected;
  } cases[] = {
      {clock(1000), false, 849, 1.0, 10, true},  // below 0.85 x 1000
      {clock(1000), false, 850, 1.0, 10, false},
      {clock(1000), false, 1325, 1.56, 2, true},  // the first iteration's factor: 1.326 x 1000
      {clock(1000), false, 1326, 1.56, 2, false},
      {clock(1000), true, 9000, 1.0, 10, true},  // pondering ignores the clock
      {clock(1000), true, 9000, 1.0, 128, false},
      {clock(1000), false, 10, 1.0, 128, false},
      {limit(MODE_MOVE_TIME, 1000), false, 999, 1.0, 10, true},
      {limit(MODE_MOVE_TIME, 1000), false, 1000, 1.0, 10, false},
      {limit(MODE_MOVE_TIME, 1000), true, 5000, 1.0, 10, true},
      {limit(MODE_DEPTH, 5), false, 99999, 1.0, 5, true},
      {limit(MODE_DEPTH, 5), false, 0, 1.0, 6, false},
      {limit(MODE_DEPTH, 5), true, 0, 1.0, 6, true},
      {limit(MODE_NONE, 0), false, 0, 1.0, 2, false},  // no limit yet: one iteration
      {limit(MODE_NONE, 0), true, 0, 1.0, 2, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(startsNextIteration(c.tm, c.pondering, c.elapsed, c.timeFactor, c.nextDepth), c.expected)
        << c.tm.mode << " " << c.elapsed << " " << c.nextDepth << " " << c.pondering;
}

TEST(TimeManager, MateLimit) {
  EXPECT_TRUE(provesMate(MATE_SCORE - 1, 1));
  EXPECT_FALSE(provesMate(MATE_SCORE - 3, 1));  // mate in 2
  EXPECT_TRUE(provesMate(MATE_SCORE - 3, 2));
  EXPECT_FALSE(provesMate(MATE_SCORE - 1, 0));
  EXPECT_FALSE(provesMate(4 - MATE_SCORE, 5));  // being mated
  EXPECT_FALSE(provesMate(TB_WIN_SCORE - 3, 5));
}

}  // namespace
