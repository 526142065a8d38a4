// Korvane: a UCI chess engine. Builds its tables, prints the banner, then runs
// either the command-line benchmark or the command loop.
#include <cstring>

#include "board/output.h"
#include "uci/command_loop.h"
#include "uci/commands.h"
#include "uci/startup.h"

int main(int argc, char** argv) {
  static UciState state;
  initEngine(state);
  writeLine(bannerLine());
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
    runBenchmark(state, argc >= 3 ? argv[2] : nullptr);
    return 0;
  }
  return runCommandLoop(state);
}
