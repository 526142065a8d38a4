// ucinewgame: forget what earlier searches learnt, start the strength
// limit's generator afresh, let go of table files cut short since they were
// mapped, and return to the initial position.
#include "board/fen.h"
#include "search/strength_limit.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/commands.h"

void ucinewgameCommand(UciState& state) {
  clearSearchTables();
  resetStrengthSeed();
  recheckTablebaseFiles();
  state.position = parseFen(START_FEN);
}
