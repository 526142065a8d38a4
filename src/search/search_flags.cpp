/*
 * Before any search the flags read stopped, aborted and not pondering.
 */
#include "search/search_flags.h"

std::atomic<bool> searchStopped{true};
std::atomic<bool> abortSearch{true};
std::atomic<bool> pondering{false};
