// The libFuzzer entry points of one target, chosen at build time by
// KORVANE_FUZZ_TARGET (command_loop, fen or tablebase).
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "uci/startup.h"

namespace {

// Lives as long as the process and is handed to every input, so whatever one input leaves in it
// the next one meets.
UciState state;

// Called only in the tablebase build, hence maybe_unused. A variable that is set but empty counts
// as unset.
[[maybe_unused]] std::string syzygyDir() {
  const char* fromEnvironment = std::getenv("KORVANE_SYZYGY_DIR");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : KORVANE_SYZYGY_DIR;
}

void runInput(const uint8_t* data, size_t size) {
#if KORVANE_FUZZ_TARGET_command_loop
  runCommandLoopInput(state, data, size);
#elif KORVANE_FUZZ_TARGET_fen
  runFenInput(state, data, size);
#elif KORVANE_FUZZ_TARGET_tablebase
  // Static, so the environment is read once, at the first input.
  static const std::string tables = syzygyDir();
  runTablebaseInput(state, data, size, tables);
#else
#error "KORVANE_FUZZ_TARGET names no target"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initEngine(state);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runInput(data, size);
  return 0;
}
