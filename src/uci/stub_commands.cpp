// Commands that are not built yet are ignored like unknown commands.
#include "search/thread_data.h"
#include "board/fen.h"
#include "uci/commands.h"

void goCommand(UciState&) {}
void setoptionCommand(UciState&) {}
void benchCommand(UciState&) {}
void evalCommand(UciState&) {}
void runBenchmark(UciState&, const char*) {}

void ucinewgameCommand(UciState& state) {
  clearOrderingTables();
  state.position = parseFen(START_FEN);
}
