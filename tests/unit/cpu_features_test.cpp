// The korvane command's choice: the AVX2 program only where every one of its
// instructions is there and the system saves the AVX registers.
#include <gtest/gtest.h>

#include "chooser/cpu_features.h"

namespace {

TEST(Chooser, AvxProgramOnlyWithEveryInstruction) {
  const CpuFeatures all{true, true, true, true, true, true, true};
  EXPECT_TRUE(runsAvx2Program(all));
  EXPECT_FALSE(runsAvx2Program(CpuFeatures{}));
  // Each one missing on its own: AVX2, FMA, BMI1, BMI2, LZCNT, POPCNT, the saved AVX state.
  bool CpuFeatures::*const fields[] = {&CpuFeatures::avx2,         &CpuFeatures::fma,   &CpuFeatures::bmi1,
                                       &CpuFeatures::bmi2,         &CpuFeatures::lzcnt, &CpuFeatures::popcnt,
                                       &CpuFeatures::avxStateSaved};
  for (bool CpuFeatures::*field : fields) {
    CpuFeatures f = all;
    f.*field = false;
    EXPECT_FALSE(runsAvx2Program(f));
  }
  // A processor from before AVX2 with everything older: the generic program.
  EXPECT_FALSE(runsAvx2Program(CpuFeatures{false, false, false, false, true, true, true}));
}

// On the machine that runs the tests the detection agrees with the compiler's own.
TEST(Chooser, DetectionAgreesWithTheCompiler) {
  __builtin_cpu_init();
  const CpuFeatures f = detectCpuFeatures();
  EXPECT_EQ(f.avx2, bool(__builtin_cpu_supports("avx2")));
  EXPECT_EQ(f.fma, bool(__builtin_cpu_supports("fma")));
  EXPECT_EQ(f.bmi1, bool(__builtin_cpu_supports("bmi")));
  EXPECT_EQ(f.bmi2, bool(__builtin_cpu_supports("bmi2")));
  EXPECT_EQ(f.popcnt, bool(__builtin_cpu_supports("popcnt")));
}

}  // namespace
