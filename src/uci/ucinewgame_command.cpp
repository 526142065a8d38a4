// ucinewgame: forget what earlier searches learnt, let go of table files cut
// short since they were mapped, and return to the initial position.
#include "board/fen.h"
#include "search/tt.h"
#include "tablebase/tablebase.h"
#include "uci/commands.h"

void ucinewgameCommand(UciState& state) {
  clearSearchTables();
  recheckTablebaseFiles();
  state.position = parseFen(START_FEN);
}
