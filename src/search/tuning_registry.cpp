/*
 * Gathers the address of each tunable as its constructor runs, lists them sorted by order, and
 * writes new values through the stored pointers.
 */
#include "search/tuning_registry.h"

#include <algorithm>
#include <cmath>

#include "search/reductions.h"
#include "search/search.h"

namespace {
std::vector<const Tunable*>& registry() {
  // Built on the first call, so constructors of static objects in other source files can register
  // before this file's own statics are initialised.
  static std::vector<const Tunable*> list;
  return list;
}
}  // namespace

Tunable::Tunable(const char* name, int* value, int defaultValue, int min, int max, int order)
    : name(name), intValue(value), doubleValue(nullptr), defaultValue(defaultValue), min(min), max(max), order(order) {
  registry().push_back(this);
}

// Rounds instead of truncating: 1.005 * 1000 falls just below 1005 in binary, and a plain cast
// would give 1004.
Tunable::Tunable(const char* name, double* value, double defaultValue, double min, double max, int order)
    : name(name),
      intValue(nullptr),
      doubleValue(value),
      defaultValue(int(std::lround(defaultValue * 1000))),
      min(int(std::lround(min * 1000))),
      max(int(std::lround(max * 1000))),
      order(order) {
  registry().push_back(this);
}

std::vector<const Tunable*> tunables() {
  std::vector<const Tunable*> list = registry();
  std::sort(list.begin(), list.end(), [](const Tunable* a, const Tunable* b) { return a->order < b->order; });
  return list;
}

void setTunable(const Tunable& tunable, int value) {
  // No range check here; for a double, 250 is stored as 0.25.
  if (tunable.intValue)
    *tunable.intValue = value;
  else
    *tunable.doubleValue = value / 1000.0;
  initReductionTable();
}
