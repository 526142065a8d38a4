// bench: a fixed-depth search of fifteen positions from cleared tables,
// reporting the total time, nodes and speed. The node total changes only when
// the search or the evaluation changes. The console command runs on the
// search thread, so that the loop answers isready and stop ends it.
#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <system_error>
#include <thread>

#include "board/fen.h"
#include "board/output.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "search/strength_limit.h"
#include "search/tt.h"
#include "uci/commands.h"
#include "uci/numbers.h"

namespace {

const char* const benchPositions[15] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r2q4/pp1k1pp1/2p1r1np/5p2/2N5/1P5Q/5PPP/3RR1K1 b - -",
    "5k2/1qr2pp1/2Np1n1r/QB2p3/2R4p/3PPRPb/PP2P2P/6K1 w - -",
    "r2r2k1/2p2pp1/p1n4p/1qbnp3/2Q5/1PPP1RPP/3NN2K/R1B5 b - -",
    "8/3k4/p6Q/pq6/3p4/1P6/P3p1P1/6K1 w - -",
    "8/8/k7/2B5/P1K5/8/8/1r6 w - -",
    "8/8/8/p1k4p/P2R3P/2P5/1K6/5q2 w - -",
    "rnbq1k1r/ppp1ppb1/5np1/1B1pN2p/P2P1P2/2N1P3/1PP3PP/R1BQK2R w KQ -",
    "4r3/6pp/2p1p1k1/4Q2n/1r2Pp2/8/6PP/2R3K1 w - -",
    "8/3k2p1/p2P4/P5p1/8/1P1R1P2/5r2/3K4 w - -",
    "r5k1/1bqnbp1p/r3p1p1/pp1pP3/2pP1P2/P1P2N1P/1P2NBP1/R2Q1RK1 b - -",
    "r1bqk2r/1ppnbppp/p1np4/4p1P1/4PP2/3P1N1P/PPP5/RNBQKBR1 b Qkq -",
    "5nk1/6pp/8/pNpp4/P7/1P1Pp3/6PP/6K1 w - -",
    "2r2rk1/1p2npp1/1q1b1nbp/p2p4/P2N3P/BPN1P3/4BPP1/2RQ1RK1 w - -",
    "8/2b3p1/4knNp/2p4P/1pPp1P2/1P1P1BPK/8/8 w - -",
};

constexpr int BENCH_DEPTH = 13, MAX_BENCH_DEPTH = 64;

// Searches the positions one after the other, with one line, until the last
// or until stop, at full strength; the limits, the root moves, MultiPV and
// the strength options are restored after.
void runBench(UciState& state, int depth) {
  const int64_t start = steadyNanoseconds();
  const TimeManagement limits = state.timeManagement;
  const MoveList searchMoves = state.searchMoves;
  const int32_t lines = multiPV;
  multiPV = 1;
  const StrengthOptions strength = strengthOptions;
  strengthOptions = StrengthOptions{};
  state.timeManagement = TimeManagement{};
  state.timeManagement.mode = MODE_DEPTH;
  state.timeManagement.allotment = depth == 0 ? BENCH_DEPTH : depth;
  state.searchMoves.clear();
  uint64_t totalNodes = 0;
  for (const char* fen : benchPositions) {
    ucinewgameCommand(state);
    state.position = parseFen(fen);
    searchStopped = false;
    abortSearch = false;
    // A stop that came before the flags were cleared ends the bench here.
    if (stopReceived) break;
    startSearch(&state.position, &state.timeManagement, &state.searchMoves);
    searchStopped = true;
    abortSearch = true;
    for (int i = 0; i < threadCount; ++i) totalNodes += threadDataList[i]->nodes.load();
  }
  searchStopped = true;
  abortSearch = true;
  const uint64_t ms = uint64_t(steadyNanoseconds() - start) / 1000000 + 1;
  ucinewgameCommand(state);
  state.timeManagement = limits;
  state.searchMoves = searchMoves;
  multiPV = lines;
  strengthOptions = strength;
  const std::string nodes = std::to_string(totalNodes), nps = std::to_string(totalNodes * 1000 / ms);
  // The closing line is what testing frameworks read: the last line that
  // names nodes and speed, each number once and next to its word.
  writeReport("Time  : " + std::to_string(ms) + " ms\nNodes : " + nodes + "\nNPS   : " + nps + "\nBench : " + nodes +
              " nodes at " + nps + " nps\n");
}

void benchOnThread(UciState* state, int depth) {
  runBench(*state, depth);
  state->benchRunning = false;
}

}  // namespace

void benchCommand(UciState& state) {
  int64_t depth = BENCH_DEPTH;
  if (state.words.size() > 2 ||
      (state.words.size() == 2 && (!parseInteger(state.words[1], depth) || depth < 1 || depth > MAX_BENCH_DEPTH))) {
    writeLine("info string bench needs a depth from 1 to 64");
    return;
  }
  if (state.searchThread.joinable()) state.searchThread.join();
  stopReceived = false;
  state.countsToEnd = true;
  state.benchRunning = true;
  try {
    state.searchThread = std::thread(benchOnThread, &state, int(depth));
  } catch (const std::system_error&) {
    benchOnThread(&state, int(depth));
  }
}

void runBenchmark(UciState& state, const char* depthText) { runBench(state, leadingInteger(depthText)); }
