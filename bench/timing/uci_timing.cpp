// How late the engine answers: the worst time past the hard limit over many
// fast searches, and how long stop takes. Drives a built program over pipes,
// as a GUI does. Usage: uci_timing PROGRAM [searches]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "movegen/movegen.h"
#include "search/time_manager.h"
#include "support/engine_process.h"
#include "uci/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Steady clock, so a change of system time cannot distort a wait; the double keeps fractions of a
// millisecond.
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Positions along a game the engine plays against itself at depth 1.
std::vector<std::vector<std::string>> gamePositions(EngineProcess& engine, int count) {
  // Each entry is the move list leading to a position; the first one, and the first after each
  // restart, is empty.
  std::vector<std::vector<std::string>> positions;
  std::vector<std::string> moves;
  Board board = parseFen(START_FEN);
  while (int(positions.size()) < count) {
    positions.push_back(moves);
    std::string line = "position startpos moves";
    for (const std::string& m : moves) line += " " + m;
    sendLine(engine, line);
    sendLine(engine, "go depth 2");
    std::vector<std::string> lines;
    if (!readUntil(engine, "bestmove", lines)) {
      std::fprintf(stderr, "no bestmove after %s\n", line.c_str());
      std::exit(1);
    }
    // Skips the nine characters of "bestmove " and stops at the next space: in "bestmove e2e4
    // ponder e7e5" that space is at 13, so 13 - 9 = 4 characters give e2e4. With no ponder move,
    // find returns npos and substr takes the rest of the line.
    const std::string move = lines.back().substr(9, lines.back().find(' ', 9) - 9);
    makeMove(board, parseMove(board, move).move, board.sideToMove);
    moves.push_back(move);
    // A finished game restarts before it is recorded, so each listed position leaves the engine a
    // legal move to answer with.
    if (legalMoves(board, board.sideToMove).empty() || moves.size() > 120) {
      moves.clear();
      board = parseFen(START_FEN);
    }
  }
  return positions;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [searches per setting]\n", argv[0]);
    return 2;
  }
  static UciState state;
  initEngine(state);
  const int searches = argc >= 3 ? std::atoi(argv[2]) : 50;
  for (int threads : {1, 8}) {
    EngineProcess engine = startEngine(argv[1]);
    std::string banner;
    readLine(engine, banner);
    sendLine(engine, "setoption name Threads value " + std::to_string(threads));
    const std::vector<std::vector<std::string>> positions = gamePositions(engine, searches);
    // Lateness is negative when the answer beats the limit, so these maxima start far below zero;
    // a wait after stop cannot be negative.
    double worstClock = -1e9, worstMoveTime = -1e9, worstStop = 0;
    for (int i = 0; i < searches; ++i) {
      std::string line = "position startpos moves";
      for (const std::string& m : positions[i]) line += " " + m;
      sendLine(engine, line);
      Board board = parseFen(START_FEN);
      for (const std::string& m : positions[i]) makeMove(board, parseMove(board, m).move, board.sideToMove);
      // Same clock and increment as the go command below, equal for both sides, so it does not
      // matter who is to move.
      const Allotment a = allocateTime(2000, 20, std::nullopt, board.moveNumber, 300);
      std::vector<std::string> lines;
      auto start = Clock::now();
      sendLine(engine, "go wtime 2000 btime 2000 winc 20 binc 20");
      readUntil(engine, "bestmove", lines);
      worstClock = std::max(worstClock, msSince(start) - a.maxAllotment);
      start = Clock::now();
      sendLine(engine, "go movetime 50");
      readUntil(engine, "bestmove", lines);
      worstMoveTime = std::max(worstMoveTime, msSince(start) - 50);
      sendLine(engine, "go infinite");
      std::string info;
      // The first output line shows that the search is under way before stop is timed.
      readLine(engine, info);
      start = Clock::now();
      sendLine(engine, "stop");
      readUntil(engine, "bestmove", lines);
      worstStop = std::max(worstStop, msSince(start));
    }
    // Ends this engine before the next setting starts its own, so that the two do not compete for
    // processor time.
    sendLine(engine, "quit");
    waitExit(engine);
    std::printf(
        "threads %d, %d positions: worst past maxAllotment %.1f ms (clock), %.1f ms (movetime 50); "
        "worst stop %.1f ms\n",
        threads, searches, worstClock, worstMoveTime, worstStop);
  }
  return 0;
}
