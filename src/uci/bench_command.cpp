// bench (not built yet; ignored).
#include "uci/commands.h"

void benchCommand(UciState&) {}
void runBenchmark(UciState&, const char*) {}
