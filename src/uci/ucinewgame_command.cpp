// ucinewgame: forget what earlier searches learnt and return to the initial position.
#include "board/fen.h"
#include "search/thread_data.h"
#include "uci/commands.h"

void ucinewgameCommand(UciState& state) {
  clearOrderingTables();
  state.position = parseFen(START_FEN);
}
