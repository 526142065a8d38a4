// The deepest iteration any helper thread has completed in the current
// search. Thread 0 takes it over when it is deeper than its own: the helpers
// run ahead of thread 0 by design, and what they have proven need not be
// searched again before the search goes deeper.
#pragma once

#include "search/search.h"

struct CompletedIteration {
  int depth;
  int score;  // exact: the iteration ended inside its aspiration window
  PrincipalVariation pv;
};

// Forgets the previous search's record; called before the threads start.
void clearCompletedIteration();
// A helper's completed single-line iteration; kept when deeper than the record.
void publishCompletedIteration(int depth, int score, const PrincipalVariation& pv);
// The depth of the record; 0 when there is none.
int completedIterationDepth();
// True, with a copy of the record, when it is deeper than depth.
bool completedIterationDeeperThan(int depth, CompletedIteration& out);
