// What the command loop owns for the whole run.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "board/board.h"

struct UciState {
  Board position;            // the current position; read by the search through a pointer
  std::thread searchThread;  // at most one search thread, joined at the next go, stop or quit
  std::string line;          // the current line after case folding
  std::vector<std::string> words;
};
