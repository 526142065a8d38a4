/*
 * Fills the precomputed tables, makes sure at least one set of thread data exists, sets one line
 * and one thread, and leaves the state at the initial position.
 */
#include "uci/startup.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "search/reductions.h"
#include "search/search.h"
#include "search/thread_data.h"

void initEngine(UciState& state) {
  seedMagicGenerator();
  initAttackTables();
  initEvalTables();
  initDistanceTables();
  initZobrist();
  state.position = startPosition;
  if (threadDataList.empty()) threadDataList.push_back(newThreadData());
  initReductionTable();
  multiPV = 1;
  setThreadCount(1);
  state.position = parseFen(START_FEN);
}
