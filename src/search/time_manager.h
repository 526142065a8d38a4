// The time manager: the limits of a go, the clock allocation of a move, the
// decisions taken during the search (the hard limit polled inside the tree,
// the factors that stretch or shrink an iteration's time, the acceptance of a
// late fail high, the early exit, whether another iteration starts) and the
// polling of the limits. Thread 0 alone takes the clock decisions (the
// stability factor is kept by every thread but only thread 0's is used).
// Its tunable factors are the time block of search_params.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "search/search_params.h"
#include "search/thread_data.h"

enum TimeMode : int32_t { MODE_NONE = 0, MODE_CLOCK = 1, MODE_DEPTH = 2, MODE_MOVE_TIME = 4 };

// The limits of one go: mode 0 none given yet, 1 clock, 2 depth, 4 move time.
// A node or mate limit comes on top of the mode; whichever limit is reached
// first ends the search.
struct TimeManagement {
  int32_t mode = MODE_NONE;
  int32_t allotment = 0;       // clock: target ms; depth: last depth; move time: ms
  int32_t maxAllotment = 0;    // clock: hard limit in ms
  uint64_t nodeLimit = 0;      // nodes of all threads together; 0 = none
  int32_t mateLimit = 0;       // stop at a proven mate in at most this many moves; 0 = none
  bool infinite = false;       // no bestmove before stop, unless the mate it looks for is proven
  uint64_t softNodeLimit = 0;  // no new iteration starts once thread 0 has searched this many; 0 = none
  bool untilStop = false;      // go infinite: no bestmove before stop, not even at a proven mate
};

// The clock of the current search.
extern int64_t searchStartTime;   // steady clock, nanoseconds
extern uint64_t hardTimeLimit;    // milliseconds after searchStartTime
extern uint64_t searchNodeLimit;  // nodes of all threads; 0 = none

inline int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// Whole milliseconds since the search started, plus one: never 0.
inline int64_t elapsedMilliseconds() { return (steadyNanoseconds() - searchStartTime) / 1000000 + 1; }

// Reads the clock (thread 0) and the node total against the search's limits,
// and sets abortSearch when one is reached; called every so many nodes.
void pollSearchLimits(SearchThreadData& td);
// The node count at which a thread first polls in a new search.
uint64_t firstPollNodes(bool mainThread);

// At go: how much of the clock one move may take.
struct Allotment {
  int32_t allotment;     // the time the search aims to use, ms
  int32_t maxAllotment;  // the time it must never exceed, ms
};

// The clock allocation of a go: the side to move's time and increment (0 counts
// as none), the client's moves to go if it named them, the full-move number and
// the BufferTime reserve.
Allotment allocateTime(int64_t ownTime, int64_t increment, std::optional<int64_t> movesToGo, int moveNumber,
                       int bufferTime);

// During the search.
// Milliseconds after the start at which the tree search is aborted, by mode;
// with one root move under a clock a thirty-second of it, at most a second.
uint64_t hardTimeLimitFor(const TimeManagement& tm, int rootMoveCount);

// The iteration's factor f at its start.
double iterationFactor(double timeFactor);

// Whether thread 0 accepts a fail high of its first line as the result,
// without a re-search: the move was already the best of the previous
// iteration, and a clock search has used most of its time.
bool acceptsLateFailHigh(const TimeManagement& tm, bool previousBestMove, int64_t elapsed);

// After an iteration: the count of iterations with the same best move, and f.
void updateStability(bool bestMoveKept, int& stability, double& f);

// The time factor of the next iteration: f stretched by the score change for
// thread 0 under a clock, 1 otherwise.
double nextTimeFactor(const TimeManagement& tm, bool mainThread, double f, int prevScore, int score);

// With helpers, the time factor's stretch by their disagreement: 1 plus
// weight times the share of the helpers' latest completed iterations
// (moves, MOVE_NONE for a helper that completed none) whose move is not
// thread 0's best move. 1 when no helper has a move.
double helperDisagreementFactor(const Move* helperMoves, int count, Move bestMove, double weight);

// Whether the early exit is tried: the best move has long been stable and a
// clock search is past a sixteenth but not half of its time.
bool earlyExitWorthTrying(const TimeManagement& tm, bool pondering, int multiPV, int stability, int depth,
                          int64_t elapsed, int score);
// The bound every other root move must stay below, and the depth of that search.
int earlyExitBound(int score, int depth);
int earlyExitDepth(int depth);

// Whether thread 0 starts the iteration at nextDepth. A ponder search keeps
// deepening whatever its limits.
bool startsNextIteration(const TimeManagement& tm, bool pondering, int64_t elapsed, double timeFactor, int nextDepth);

// Whether score proves a mate for the side to move in at most mateLimit moves.
bool provesMate(int score, int mateLimit);

// Counting a node polls the limits every so many nodes.
// Single-writer counters: a plain increment that other threads may read.
inline void countNode(SearchThreadData& td) {
  const uint64_t nodes = td.nodes.load(std::memory_order_relaxed) + 1;
  td.nodes.store(nodes, std::memory_order_relaxed);
  if (nodes >= td.nextPollNodes) pollSearchLimits(td);
}
inline void countTbHit(SearchThreadData& td) {
  td.tbHits.store(td.tbHits.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
