// eval: the breakdown of the static evaluation of the current position.
#include "eval/evaluate.h"
#include "uci/commands.h"
#include "uci/nnue_options.h"

void evalCommand(UciState& state) {
  EvalWorkspace workspace;
  traceEvaluation(workspace, state.position);
  reportNetworkEvaluation(state.position);
}
