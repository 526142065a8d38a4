// The depth schedule of the helper threads.
#pragma once

// The depth a helper thread searches after depth: the threads are staggered
// so that they do not all search alike.
int nextHelperDepth(int threadId, int depth);

// A helper's next depth under limit, the deepest iteration that serves the
// search: nextHelperDepth, or the limit itself once that is near.
int helperDepthTowards(int threadId, int depth, int limit);
