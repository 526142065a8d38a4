#include "movegen/perft.h"

#include "board/attacks.h"
#include "movegen/movegen.h"

uint64_t perft(const Board& board, int colour, int depth, uint64_t& captureCounter) {
  if (depth == 0) return 1;
  MoveList list;
  allMoves(board, list, colour);
  uint64_t nodes = 0;
  for (const Move move : list) {
    Board copy = board;
    if (!tryMove(copy, move, colour)) continue;
    if (isCapture(move)) ++captureCounter;
    nodes += perft(copy, colour ^ 1, depth - 1, captureCounter);
  }
  return nodes;
}
