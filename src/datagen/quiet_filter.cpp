#include "datagen/quiet_filter.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/types.h"
#include "search/thread_data.h"

bool isQuietPosition(const Board& board, Move bestMove, int score) {
  if (inCheck(board, board.sideToMove)) return false;
  if (isCapture(bestMove) || isPromotion(bestMove)) return false;
  // Tablebase results are TB_WIN_SCORE less the ply they were found at; mates lie beyond.
  return std::abs(score) < TB_WIN_SCORE - MAX_PLY;
}
