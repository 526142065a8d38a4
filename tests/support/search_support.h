// Running the engine's search in-process and reading what it prints.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "support/test_support.h"
#include "support/uci_lines.h"
#include "uci/command_loop.h"
#include "uci/commands.h"

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Clears the tables as ucinewgame does, sets the position as the position
// command does, searches it to depth, restricted to the moves given as
// searchmoves would, and returns the lines printed.
inline std::vector<std::string> searchLines(const std::string& positionLine, int depth,
                                            const std::vector<std::string>& searchMoves = {}) {
  UciState& state = engineState();
  readCommandLine(state, positionLine);
  ucinewgameCommand(state);
  testing::internal::CaptureStdout();
  positionCommand(state);
  state.timeManagement = TimeManagement{MODE_DEPTH, depth, 0};
  state.searchMoves.clear();
  for (const std::string& move : searchMoves) state.searchMoves.push(parseMove(state.position, move).move);
  searchStopped = false;
  abortSearch = false;
  startSearch(&state.position, &state.timeManagement, &state.searchMoves);
  return splitLines(testing::internal::GetCapturedStdout());
}

// The last complete result line (not a bound line).
inline std::string lastResult(const std::vector<std::string>& output) {
  for (auto it = output.rbegin(); it != output.rend(); ++it)
    if (isResultLine(*it)) return *it;
  return "";
}

// The move of the bestmove line that ends the output.
inline std::string bestmoveOf(const std::vector<std::string>& output) {
  return output.empty() ? "" : bestmoveOf(output.back());
}
