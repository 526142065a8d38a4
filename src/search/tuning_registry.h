// The tuning build's registry of search numbers: each SEARCH_PARAM of
// search_params.h registers itself here, and the UCI options set them.
#pragma once

#include <vector>

struct Tunable {
  const char* name;
  int* intValue;        // one of the two is set
  double* doubleValue;  // exposed in thousandths
  int defaultValue, min, max;
  int order;  // its line in search_params.h: the options keep that order

  Tunable(const char* name, int* value, int defaultValue, int min, int max, int order);
  Tunable(const char* name, double* value, double defaultValue, double min, double max, int order);
};

// Every registered number, in the order of search_params.h.
std::vector<const Tunable*> tunables();

// Sets a number (in range) and rebuilds what is derived from it; takes
// effect at the next search.
void setTunable(const Tunable& tunable, int value);
