// ucinewgame: forget what earlier searches learnt and return to the initial position.
#include "board/fen.h"
#include "search/tt.h"
#include "uci/commands.h"

void ucinewgameCommand(UciState& state) {
  clearSearchTables();
  state.position = parseFen(START_FEN);
}
