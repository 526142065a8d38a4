/*
 * Adjusts the history tables from a picker's list once its best move is known. Both updates reward
 * that move and walk the moves picked before it, penalising captures in the capture table; only
 * the quiet update also penalises quiet moves, in up to three tables. The picker's board must
 * still show the position before the move, since pieces are looked up on their origin squares.
 */
#include "search/history.h"

namespace {

struct HistoryIndex {
  int piece, captured, to;
};

inline HistoryIndex indexOf(const MoveSelector& picker, Move move) {
  const Board& board = *picker.board;
  const int piece = occupiedPieceType(board, picker.colour, moveFrom(move));
  return {piece, capturedType(board, picker.colour, move), moveTo(move)};
}

inline void adjustQuiet(MoveSelector& picker, Move move, int bonus, bool reward) {
  const HistoryIndex h = indexOf(picker, move);
  auto apply = [&](auto& value) { reward ? rewardHistory(value, bonus) : penaliseHistory(value, bonus); };
  apply(picker.threadData->history[picker.colour][h.piece][h.to]);
  if (picker.stackEntry->counterMoveTable) apply((*picker.stackEntry->counterMoveTable)[h.piece][h.to]);
  if (picker.stackEntry->followUpTable) apply((*picker.stackEntry->followUpTable)[h.piece][h.to]);
}

inline int32_t& captureValue(MoveSelector& picker, Move move) {
  const HistoryIndex h = indexOf(picker, move);
  return picker.threadData->captureHistory[picker.colour][h.piece][h.captured][h.to];
}

}  // namespace

void updateCaptureHistory(MoveSelector& picker, Move bestMove) {
  // The bonus must stay below HISTORY_LIMIT for values to remain in range: depth 18 gives 18 * 23
  // - 2 = 412, but 19 would give 454, above 448.
  if (picker.depth > HISTORY_MAX_DEPTH) return;
  const int bonus = historyBonus(picker.depth);
  rewardHistory(captureValue(picker, bestMove), bonus);
  for (int i = 0; i <= picker.pickedCount - 2; ++i) {
    const Move move = picker.scoredMoves[i];
    if (move == bestMove) break;
    if (isCapture(move)) penaliseHistory(captureValue(picker, move), bonus);
  }
}

void updateQuietHistory(MoveSelector& picker, Move bestMove) {
  if (picker.depth > HISTORY_MAX_DEPTH) return;
  const int bonus = historyBonus(picker.depth);
  adjustQuiet(picker, bestMove, bonus, true);
  // The latest pick, at pickedCount - 1, is left out.
  for (int i = 0; i <= picker.pickedCount - 2; ++i) {
    const Move move = picker.scoredMoves[i];
    if (move == bestMove) break;
    if (isCapture(move))
      penaliseHistory(captureValue(picker, move), bonus);
    else
      adjustQuiet(picker, move, bonus, false);
  }
}
