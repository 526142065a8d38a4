// The network's options and its line in the eval report.
#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "uci/uci_state.h"

// Use NNUE: whether the search evaluates with the network.
void setUseNnue(UciState& state, int64_t value);
// EvalFile: a network file to load, or "<embedded>" (or nothing) for the
// built-in one. A file that cannot be used is refused and the current
// network kept.
void setEvalFile(UciState& state, const std::string& path);
// The evaluation the search uses, named in an info string at the first
// search after it changed, unless its option named it already.
void announceEvaluationOnce(UciState& state);
// The network's score of board in the eval report, when the search uses it.
void reportNetworkEvaluation(const Board& board);
