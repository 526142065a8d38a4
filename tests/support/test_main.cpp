// Builds the engine's tables once, as the program does at start-up, then runs the tests.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "uci/startup.h"

UciState& engineState() {
  static UciState state;
  return state;
}

int main(int argc, char** argv) {
  initEngine(engineState());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
