#include "chooser/cpu_features.h"

#include <cpuid.h>

namespace {
bool bit(unsigned value, int n) { return (value >> n) & 1; }
}  // namespace

CpuFeatures detectCpuFeatures() {
  CpuFeatures f{};
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.fma = bit(c, 12);
  f.popcnt = bit(c, 23);
  // The system saves the SSE and AVX state (XCR0 bits 1 and 2) only when it enables OSXSAVE.
  if (bit(c, 27)) {
    unsigned low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    f.avxStateSaved = (low & 6) == 6;
  }
  if (unsigned(__get_cpuid_max(0, nullptr)) >= 7u) {
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = bit(b, 5);
    f.bmi1 = bit(b, 3);
    f.bmi2 = bit(b, 8);
  }
  if (unsigned(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) {
    __cpuid(0x80000001, a, b, c, d);
    f.lzcnt = bit(c, 5);
  }
  return f;
}
