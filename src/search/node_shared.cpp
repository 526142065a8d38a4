#include "search/node_shared.h"

#include "eval/eval_cache.h"
#include "eval/eval_params.h"
#include "search/search_params.h"

bool isRepetition(const SearchThreadData& td, const Board& board) {
  // Keys from before the last capture or pawn move cannot match: the material
  // or the pawns differ. Keys beyond the stack's capacity were never stored.
  const int stored = td.historyCount < HISTORY_CAPACITY ? td.historyCount : HISTORY_CAPACITY;
  const int oldest = td.historyCount - board.fiftyMoveCounter > 0 ? td.historyCount - board.fiftyMoveCounter : 0;
  const uint64_t key = board.zobristKey;
  int i = stored - 1;
  while (i >= oldest && td.historyKeys[i] != key) --i;
  if (i < oldest) return false;
  if (i > td.historyRootIndex) return true;  // repeated on the search path
  for (int j = i - 1; j >= oldest; --j)
    if (td.historyKeys[j] == key) return true;  // a third occurrence within the game
  return false;
}

int tableOrFreshEval(SearchThreadData& td, const Board& board, int ply, const TTEntry* entry, bool store) {
  if (entry && entry->staticEval != NO_EVAL) return entry->staticEval;
  int eval;
  // The network learnt no endings the classical evaluation recognises (the
  // data's games are decided before them): mating a bare king with little
  // search takes the classical gradient towards the edge.
  if (useNnue && !hasSpecialEndgame(td.evalCaches.material, board)) {
    // Nor drawish endings' rules: they scale it as they scale the classical
    // evaluation.
    eval = evaluateAtPly(td.accumulators, ply, board);
    const int factor = drawishScaleFactor(td.evalCaches.material, board, board.sideToMove == WHITE ? eval : -eval);
    if (factor != NEUTRAL_SCALE) eval = eval * factor / NEUTRAL_SCALE;
  } else {
    EvalWorkspace workspace;
    eval = evaluateCached(td.evalCaches, workspace, board);
    if (board.sideToMove == BLACK) eval = -eval;
  }
  if (store) ttStore(board, NO_SCORE, MOVE_NONE, eval, EVAL_ONLY_DEPTH, EVAL_ONLY);
  return eval;
}
