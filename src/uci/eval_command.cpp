// eval: the breakdown of the static evaluation of the current position.
#include "eval/evaluate.h"
#include "uci/commands.h"

void evalCommand(UciState& state) {
  EvalWorkspace workspace;
  traceEvaluation(workspace, state.position);
}
