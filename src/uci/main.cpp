// Korvane: a UCI chess engine. Builds its tables, prints the banner, then runs
// the command-line benchmark, the training-data generator or the command loop.
#include <cstring>

#include "board/output.h"
#include "datagen/datagen.h"
#include "uci/command_loop.h"
#include "uci/commands.h"
#include "uci/identity.h"
#include "uci/startup.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    const char* slash = std::strrchr(argv[0], '/');
    writeLine(helpText(slash ? slash + 1 : argv[0]));
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    writeLine(versionLine());
    return 0;
  }
  static UciState state;
  initEngine(state);
  // The generator reports on standard error and writes its data to a file.
  if (argc >= 2 && std::strcmp(argv[1], "datagen") == 0) return datagenCommand(argc - 2, argv + 2);
  writeLine(bannerLine());
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
    runBenchmark(state, argc >= 3 ? argv[2] : nullptr);
    return 0;
  }
  return runCommandLoop(state);
}
