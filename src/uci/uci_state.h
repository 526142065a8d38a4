// What the command loop owns for the whole run.
#pragma once

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/search.h"

struct UciState {
  Board position;                         // the current position; read by the search through a pointer
  std::thread searchThread;               // at most one search, perft or bench thread, joined before the next command
  bool countsToEnd = false;               // the thread runs a perft or a bench, which the end of input lets finish
  std::atomic<bool> benchRunning{false};  // the console bench runs on searchThread
  std::deque<std::string> pending;        // lines that arrived while something ran, carried out after it
  TimeManagement timeManagement{};        // limits of the last go that named one; read by the search
  MoveList searchMoves;                   // root moves the client restricted the search to; empty = all
  bool evaluationAnnounced = false;       // an info string has named the evaluation in use
  int32_t bufferTime = 300;               // BufferTime: milliseconds kept in reserve on the clock
  std::string line;                       // the current line as sent
  std::vector<std::string> words;         // its words, the command words folded to lower case
  std::vector<size_t> wordStarts;         // where each word begins in line
};
