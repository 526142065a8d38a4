#include "eval/evaluate.h"

#include "board/bitops.h"

int32_t scaleMaterial = 100;
int32_t scaleKingSafety = 100;

void initEvalTables() {}

int evaluate(EvalWorkspace&, const Board& board) {
  static const int value[5] = {100, 404, 448, 711, 1368};
  int score = board.sideToMove == WHITE ? 22 : -22;
  for (int type = PAWN; type <= QUEEN; ++type)
    score += value[type] * (popCount(board.pieces[WHITE][type]) - popCount(board.pieces[BLACK][type]));
  return score;
}

int traceEvaluation(EvalWorkspace& workspace, const Board& board) { return evaluate(workspace, board); }
