// Which thread's result a search with helpers plays: thread 0's own, or the
// one that the threads' completed iterations vote for.
#pragma once

#include "board/types.h"

// A thread's latest completed single-line iteration.
struct ThreadResult {
  Move move;  // MOVE_NONE: the thread completed no iteration
  int depth;
  int score;
};

// The index of the result whose move is played. Every result votes for its
// move with a weight of (score - worst score + a base) times its depth; the
// move with the most votes is played, from its deepest result (thread 0's
// own when it plays that move). A proven win outvotes everything, and the
// shortest mate found is played. results[0] is thread 0's: it stands when
// nothing beats it, and when no result holds a move. A result shallower than
// minDepth has no vote, unless it proves a win: a floor of thread 0's own
// depth keeps a shallower thread's more hopeful score from outvoting it.
int chooseThreadResult(const ThreadResult* results, int count, int minDepth = 0);
