// The per-thread search record and the list of them, one per search thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/types.h"
#include "eval/eval_cache.h"
#include "nnue/accumulator.h"

// [moving piece type][destination]. History values never leave -448..448, so
// 16 bits hold them exactly; the two continuation families are read at random
// in every node, and half the size keeps far more of them in the cache.
using ContinuationTable = int16_t[6][64];

constexpr int MAX_PLY = 128;
// The most search threads the Threads option allows.
constexpr int MAX_THREADS = 128;

// A line of moves from a node: its principal variation.
struct PrincipalVariation {
  int32_t count;
  Move moves[MAX_PLY];
};

constexpr int KILLER_PLIES = 127;
constexpr int HISTORY_CAPACITY = 256;
// The game history kept by the position command: positions further back than
// this many reversible moves cannot matter under the fifty-move rule, and the
// rest of the 256 keys stays free for the search path.
constexpr int GAME_HISTORY_LIMIT = 100;

struct SearchStackEntry {
  int32_t ply;
  int32_t staticEval;
  ContinuationTable* counterMoveTable;  // chosen by the move one ply back, or none
  ContinuationTable* followUpTable;     // chosen by the move two plies back, or none
};

// The counters (selDepth, nodes, tbHits) are read by thread 0 for its output
// while their own thread changes them, so they are relaxed atomics. They have
// a cache line of their own, and each record starts on a line of its own:
// thread 0's reads then take no line the owner writes anything else on.
struct alignas(64) SearchThreadData {
  std::atomic<uint64_t> nodes;
  std::atomic<uint64_t> tbHits;
  std::atomic<int32_t> selDepth;       // largest ply handed to the quiescence search
  alignas(64) uint64_t nextPollNodes;  // node count at which thread 0 next reads the clock
  // Thread 0 only: the depth of the iteration it searches (0 outside one),
  // the deepest helper result it may take over, and whether it has stopped
  // that iteration because a helper has already completed it.
  int32_t iterationDepth;
  int32_t takeOverLimit;
  int32_t depthLimit;  // the search's last depth, for the limit checks after ponderhit
  bool abandonIteration;
  Move killers[KILLER_PLIES][2];
  int32_t history[2][6][64];
  int32_t captureHistory[2][6][6][64];
  ContinuationTable counterMoveHistory[6][64];
  ContinuationTable followUpHistory[6][64];
  SearchStackEntry searchStack[MAX_PLY + 1];
  uint64_t historyKeys[HISTORY_CAPACITY];
  int32_t historyRootIndex;
  int32_t historyCount;
  EvalCaches evalCaches;          // this thread's alone
  AccumulatorStack accumulators;  // the network's, by ply of the search path
};

// Position stack: the game history, then the search path. Pushes beyond the
// capacity are counted but not stored, so pushes and pops stay balanced and
// nothing is written past the array; the repetition test only reads stored keys.
inline void pushHistoryKey(SearchThreadData& td, uint64_t key) {
  if (td.historyCount < HISTORY_CAPACITY) td.historyKeys[td.historyCount] = key;
  ++td.historyCount;
}
inline void popHistoryKey(SearchThreadData& td) { --td.historyCount; }

extern std::vector<std::unique_ptr<SearchThreadData>> threadDataList;
extern int threadCount;

// A fresh record: every table and counter zero, searchStack[i].ply = i.
std::unique_ptr<SearchThreadData> newThreadData();
void setThreadCount(int n);
// Zeroes history, captureHistory and both continuation families of every record.
void clearOrderingTables();
// Empties the evaluation caches of every record.
void clearThreadEvalCaches();
