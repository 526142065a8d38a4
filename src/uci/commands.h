// The command handlers the loop dispatches to, one file each.
#pragma once

#include <string>

#include "uci/uci_state.h"

void positionCommand(UciState& state);
void goCommand(UciState& state);
void setoptionCommand(UciState& state);
void boardCommand(UciState& state);
// perft N reports on standard error; go perft N gives its depth word and
// divided, which prints every root move's count on standard output.
void perftCommand(UciState& state, const std::string& depthWord, bool divided = false);
void benchCommand(UciState& state);
void evalCommand(UciState& state);
void ucinewgameCommand(UciState& state);

// The command-line benchmark; depthText is read leniently (missing gives the default).
void runBenchmark(UciState& state, const char* depthText);
