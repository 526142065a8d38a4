// Which of the two programs a processor can run. The AVX2 program is built
// with AVX2, FMA, BMI1, BMI2, LZCNT and POPCNT; a processor lacking any of
// them, or whose system does not save the AVX registers, must never be handed
// it.
#pragma once

struct CpuFeatures {
  bool avx2, fma, bmi1, bmi2, lzcnt, popcnt;
  bool avxStateSaved;  // the system preserves the 256-bit registers (XSAVE of YMM)
};

inline bool runsAvx2Program(const CpuFeatures& f) {
  return f.avx2 && f.fma && f.bmi1 && f.bmi2 && f.lzcnt && f.popcnt && f.avxStateSaved;
}

// The features of the processor this runs on, read with CPUID and XGETBV.
CpuFeatures detectCpuFeatures();
