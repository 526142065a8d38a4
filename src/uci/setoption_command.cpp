// setoption (not built yet; ignored).
#include "uci/commands.h"

void setoptionCommand(UciState&) {}
