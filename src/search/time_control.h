// The search clock's decisions, as functions of their inputs: the hard limit
// polled inside the tree, the factors that stretch or shrink the time of an
// iteration, the acceptance of a late fail high, the early exit, and whether
// another iteration starts. Thread 0 alone takes them (the stability factor
// is kept by every thread but only thread 0's is used).
#pragma once

#include <cstdint>

#include "search/search.h"
#include "search/search_params.h"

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

// The depth a helper thread searches after depth: the threads are staggered
// so that they do not all search alike.
int nextHelperDepth(int threadId, int depth);

// A helper's next depth under limit, the deepest iteration that serves the
// search: nextHelperDepth, or the limit itself once that is near.
int helperDepthTowards(int threadId, int depth, int limit);
