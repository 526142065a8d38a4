/*
 * Turns the recorded terms of one evaluation into a text table and sends it to standard error.
 * traceEvaluation has evaluateRecorded work on the shared evalTrace, formatTrace lays the record
 * out row by row, and the row helpers append to one string so that the whole table is written in a
 * single call.
 */
#include "eval/eval_trace.h"

#include <cstdio>

#include "board/output.h"

// One record for the whole program with no lock around it, so calls to traceEvaluation must not
// overlap.
EvalTrace evalTrace;

namespace {

const char* const SEPARATOR = "   ";
const char* const COLUMN = "   |   ";
// Four characters, the minimum width of %4d, so that a dash cell lines up with a number cell.
const char* const NO_VALUE = " -- ";

void appendNumber(std::string& text, int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%4d", value);
  text += buffer;
}

void appendPair(std::string& text, int mg, int eg) {
  appendNumber(text, mg);
  text += SEPARATOR;
  appendNumber(text, eg);
}

// A row that has only a total: material and imbalance.
void appendTotalRow(std::string& text, const char* label, int mg, int eg) {
  text += label;
  for (int colour = 0; colour < 2; ++colour) {
    text += NO_VALUE;
    text += SEPARATOR;
    text += NO_VALUE;
    text += COLUMN;
  }
  appendPair(text, toCentipawns(mg), toCentipawns(eg));
  text += '\n';
}

// A row of two packed per-colour accumulators.
void appendPackedRow(std::string& text, const char* label, const PackedScore (&score)[2]) {
  // mgOf and egOf take off the 32768 bias, so the accumulators must have started at PACKED_ORIGIN;
  // one begun at 0 would show -32768 before conversion.
  const int whiteMg = toCentipawns(mgOf(score[WHITE])), whiteEg = toCentipawns(egOf(score[WHITE]));
  const int blackMg = toCentipawns(mgOf(score[BLACK])), blackEg = toCentipawns(egOf(score[BLACK]));
  text += label;
  appendPair(text, whiteMg, whiteEg);
  text += COLUMN;
  appendPair(text, blackMg, blackEg);
  text += COLUMN;
  // Subtracts the converted numbers, so the total is exactly the difference of the two figures
  // printed beside it.
  appendPair(text, whiteMg - blackMg, whiteEg - blackEg);
  text += '\n';
}

// King safety is a plain integer without bias or end-game half, hence no unpacking here and dashes
// under EG.
void appendKingSafetyRow(std::string& text, const int32_t (&kingSafety)[2]) {
  const int white = toCentipawns(kingSafety[WHITE]), black = toCentipawns(kingSafety[BLACK]);
  text += "    King Safety   |   ";
  appendNumber(text, white);
  text += SEPARATOR;
  text += NO_VALUE;
  text += COLUMN;
  appendNumber(text, black);
  text += SEPARATOR;
  text += NO_VALUE;
  text += COLUMN;
  appendNumber(text, white - black);
  text += SEPARATOR;
  text += NO_VALUE;
  text += '\n';
}

}  // namespace

std::string formatTrace(const EvalTrace& trace) {
  const std::string rule(70, '-');
  std::string text = "\n";
  text += "    Component     |      White      |      Black      |      Total\n";
  text += "                  |    MG     EG    |    MG     EG    |    MG     EG\n";
  text += rule + '\n';
  appendTotalRow(text, "    Material      |   ", trace.materialMg, trace.materialEg);
  appendTotalRow(text, "    Imbalance     |   ", trace.imbalanceMg, trace.imbalanceEg);
  appendPackedRow(text, "    PSQT          |   ", trace.psqt);
  appendPackedRow(text, "    Mobility      |   ", trace.mobility);
  appendKingSafetyRow(text, trace.kingSafety);
  appendPackedRow(text, "    Pieces        |   ", trace.pieces);
  appendPackedRow(text, "    Threats       |   ", trace.threats);
  appendPackedRow(text, "    Pawns         |   ", trace.pawns);
  text += rule + '\n';
  // Puts the bar under the last one of the rows: 22 characters of label, 11 for each of two pairs,
  // 7 between them and 3 before the bar.
  text += std::string(54, ' ') + "|  ";
  appendPair(text, toCentipawns(trace.totalMg), toCentipawns(trace.totalEg));
  text += '\n';
  text += "Static evaluation: " + std::to_string(toCentipawns(trace.final)) + "\n\n";
  return text;
}

int traceEvaluation(EvalWorkspace& workspace, const Board& board) {
  bool settled = false;
  const int score = evaluateRecorded(workspace, board, evalTrace, settled);
  // A settled evaluation prints no table, but its score is still returned.
  if (!settled) writeReport(formatTrace(evalTrace));
  return score;
}
