// eval: the breakdown of the static evaluation (not built yet; ignored).
#include "uci/commands.h"

void evalCommand(UciState&) {}
