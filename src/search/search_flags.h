// The three flags through which the command loop and the search threads agree
// on when a search runs, must unwind, and leaves pondering. Stores are
// sequentially consistent; the pollers' loads may be relaxed.
#pragma once

#include <atomic>

extern std::atomic<bool> searchStopped;
extern std::atomic<bool> abortSearch;
extern std::atomic<bool> pondering;
