/*
 * Ends a broken property in abort(), whose SIGABRT libFuzzer reports as a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

void fuzzCheck(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}
