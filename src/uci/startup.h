// Start-up: every precomputed table, built once in a fixed order.
#pragma once

#include "uci/uci_state.h"

// Builds the tables and sets the current position to the initial position.
void initEngine(UciState& state);
