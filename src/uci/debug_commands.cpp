// Console commands for people: the board diagram and perft.
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "board/board.h"
#include "board/fen.h"
#include "board/output.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "search/search.h"
#include "search/stop_signals.h"
#include "uci/commands.h"
#include "uci/numbers.h"

void boardCommand(UciState& state) {
  const std::array<int32_t, 64> mailbox = toMailbox(state.position);
  const char* symbols = " PNBRQKpnbrqk";
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    text += char('1' + rank);
    text += '|';
    for (int file = 0; file < 8; ++file) text += symbols[mailbox[rank * 8 + file] + 1];
    text += "|\n";
  }
  text += "  abcdefgh\n";
  // Standard chess keeps the plain diagram; Chess960 adds the FEN, whose
  // castling field names the rook files.
  if (chess960) text += "Fen: " + toFen(state.position, true) + "\n";
  writeReport(text);
}

namespace {

// go perft: the count of every root move on standard output, as move-path
// comparison tools read it, then the total.
void runDividedPerft(const Board* board, int depth) {
  std::string text;
  uint64_t total = 0, captures = 0;
  if (depth == 0)
    total = 1;
  else
    for (const Move move : legalMoves(*board, board->sideToMove)) {
      Board child = *board;
      makeMove(child, move, board->sideToMove);
      const uint64_t nodes = perft(child, child.sideToMove, depth - 1, captures, &abortSearch);
      if (abortSearch) break;
      text += moveToText(*board, move, chess960) + ": " + std::to_string(nodes) + "\n";
      total += nodes;
    }
  if (abortSearch) {
    writeLine("info string perft stopped");
  } else {
    text += "\nNodes searched: " + std::to_string(total);
    writeLine(text);
  }
  searchStopped = true;
}

// Runs on the search thread, so that the loop goes on answering isready and
// obeys stop and quit. Ends as a search does, by setting searchStopped.
void runPerft(const Board* board, int depth) {
  uint64_t captures = 0;
  const auto start = std::chrono::steady_clock::now();
  const uint64_t nodes = perft(*board, board->sideToMove, depth, captures, &abortSearch);
  const auto end = std::chrono::steady_clock::now();
  const uint64_t ms = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1000000 + 1;
  if (abortSearch) {
    writeLine("info string perft stopped");
  } else {
    writeReport("Nodes: " + std::to_string(nodes) + "\nCaptures: " + std::to_string(captures) +
                "\nTime: " + std::to_string(ms) + "\nNodes/second: " + std::to_string(nodes * 1000 / ms) + "\n");
  }
  searchStopped = true;
}

}  // namespace

void perftCommand(UciState& state, const std::string& depthWord, bool divided) {
  int64_t depth;
  if (!parseInteger(depthWord, depth) || depth < 0 || depth > 127) {
    writeLine("info string perft needs a depth from 0 to 127");
    return;
  }
  if (state.searchThread.joinable()) state.searchThread.join();
  stopReceived = false;
  searchStopped = false;
  abortSearch = false;
  state.countsToEnd = true;
  void (*const run)(const Board*, int) = divided ? runDividedPerft : runPerft;
  try {
    state.searchThread = std::thread(run, &state.position, int(depth));
  } catch (const std::system_error&) {
    run(&state.position, int(depth));
  }
}
