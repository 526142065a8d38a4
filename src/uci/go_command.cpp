// go (not built yet; ignored).
#include "uci/commands.h"

void goCommand(UciState&) {}
