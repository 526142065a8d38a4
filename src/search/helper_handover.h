// The deepest iteration any helper thread has completed in the current
// search. Thread 0 takes it over when it is deeper than its own: the helpers
// run ahead of thread 0 by design, and what they have proven need not be
// searched again before the search goes deeper.
#pragma once

#include "search/search.h"
#include "search/thread_data.h"

struct CompletedIteration {
  int depth;
  int score;  // exact: the iteration ended inside its aspiration window
  PrincipalVariation pv;
};

// Forgets the previous search's record; called before the threads start.
void clearCompletedIteration();
// A helper's completed single-line iteration; kept as the helper's latest,
// and as the record when deeper than it.
void publishCompletedIteration(int threadId, int depth, int score, const PrincipalVariation& pv);
// The depth of the record; 0 when there is none.
int completedIterationDepth();
// True, with a copy of the record, when it is deeper than depth.
bool completedIterationDeeperThan(int depth, CompletedIteration& out);
// True, with a copy, when helper threadId has completed an iteration in the
// current search: its latest.
bool latestIterationOf(int threadId, CompletedIteration& out);
