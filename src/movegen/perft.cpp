#include "movegen/perft.h"

#include "board/attacks.h"
#include "movegen/movegen.h"

uint64_t perft(const Board& board, int colour, int depth, uint64_t& captureCounter, const std::atomic<bool>* stop) {
  if (depth == 0) return 1;
  // Near the leaves a subtree is too small to be worth the test.
  if (depth >= 3 && stop && stop->load(std::memory_order_relaxed)) return 0;
  MoveList list;
  allMoves(board, list, colour);
  uint64_t nodes = 0;
  for (const Move move : list) {
    Board copy = board;
    if (!tryMove(copy, move, colour)) continue;
    if (isCapture(move)) ++captureCounter;
    nodes += perft(copy, colour ^ 1, depth - 1, captureCounter, stop);
  }
  return nodes;
}
