/*
 * Switches the evaluation between the network and the classical one, changes the network, and
 * reports which is in use. The setters clear the search tables when scores from the old evaluator
 * would otherwise remain. They share state.evaluationAnnounced with announceEvaluationOnce, which
 * goCommand calls before each search thread starts, so that a choice already named is not named
 * again.
 */
#include "uci/nnue_options.h"

#include "board/output.h"
#include "eval/eval_params.h"
#include "eval/eval_trace.h"
#include "eval/material_cache.h"
#include "nnue/accumulator.h"
#include "search/tt.h"

namespace {

void announceNetwork(UciState& state) {
  const Network& net = currentNetwork();
  writeLine("info string NNUE network " + net.name + " " + networkShape(net));
  state.evaluationAnnounced = true;
}

}  // namespace

void announceEvaluationOnce(UciState& state) {
  if (state.evaluationAnnounced) return;
  if (useNnue) return announceNetwork(state);
  writeLine("info string classical evaluation");
  state.evaluationAnnounced = true;
}

void setUseNnue(UciState& state, int64_t value) {
  const bool wanted = value != 0;
  // The table's static evaluations came from the other evaluator.
  if (wanted != useNnue) clearSearchTables();
  useNnue = wanted;
  // The network is named at once, the classical evaluation at the next search.
  if (useNnue) return announceNetwork(state);
  // Lowering the flag makes the next go print the classical line.
  state.evaluationAnnounced = false;
}

void setEvalFile(UciState& state, const std::string& path) {
  const Network* before = &currentNetwork();
  if (path.empty() || path == "<embedded>" || path == "<empty>") {
    useEmbeddedNetwork();
  } else {
    std::string error;
    if (!loadNetworkFile(path, error)) {
      // A refused file returns from here, so the tables and the announcement flag stay as they
      // were.
      writeLine("info string EvalFile: " + error + "; keeping NNUE network " + before->name + " " +
                networkShape(*before));
      return;
    }
  }
  // With NNUE off the stored scores are classical, so a new network does not make them stale.
  if (&currentNetwork() != before && useNnue) clearSearchTables();
  announceNetwork(state);
}

void reportNetworkEvaluation(const Board& board) {
  if (!useNnue) return;
  const Network& net = currentNetwork();
  const int cp = referenceEvaluate(net, board);
  // The score is for the side to move: 40 with Black to move becomes -40. The flip comes first
  // because the scaling below takes White's view.
  int white = board.sideToMove == WHITE ? cp : -cp;
  // Scaled in drawish endings as the search scales it.
  static MaterialCache cache;
  clearMaterialCache(cache);
  // Multiplying before the integer division keeps the fraction of the factor from being lost.
  white = white * drawishScaleFactor(cache, board, white) / NEUTRAL_SCALE;
  const char* used = hasSpecialEndgame(cache, board)
                         ? "The search uses the classical evaluation in this recognised ending.\n\n"
                         : "The search uses the NNUE evaluation.\n\n";
  writeReport("NNUE evaluation: " + std::to_string(white) + " (White's view; network " + net.name + " " +
              networkShape(net) + ")\n" + used);
}
