// The flags through which the command loop and the search threads agree on
// when a search runs, must unwind, and leaves pondering. Stores are
// sequentially consistent; the pollers' loads may be relaxed.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/thread_data.h"

// True while no search runs, and from the moment a search prints its bestmove.
extern std::atomic<bool> searchStopped;
// The threads walking the search tree must unwind at once.
extern std::atomic<bool> abortSearch;
// A go ponder search whose opponent has not yet played the expected move.
extern std::atomic<bool> pondering;
// The client has sent stop or quit, or its input has ended, during this search.
extern std::atomic<bool> stopReceived;

// The main search thread's wait when a search has nothing left to do but
// must not print its bestmove yet: it sleeps until the client sends stop (or
// ponderhit, unless infinite), and returns at once when neither holds it.
void waitForRelease(bool infinite);
// Sleeps for that many milliseconds, or until the client sends stop or quit.
void waitForStopFor(int64_t milliseconds);
// Wakes a waiting search after stopReceived or pondering has changed.
void notifySearchWaiters();

// The tree search unwinds when the search is stopped, and thread 0 also when
// it has given up its iteration to a helper's completed one.
inline bool searchUnwinds(const SearchThreadData& td) {
  return abortSearch.load(std::memory_order_relaxed) || td.abandonIteration;
}
