// The record behind the eval command's breakdown table.
#pragma once

#include <string>

#include "eval/evaluate.h"

// Intermediate values of the last traced evaluation, all in evaluation units
// from White's point of view. The packed fields are the biased per-colour
// accumulators.
struct EvalTrace {
  int32_t final = 0;
  int32_t totalMg = 0, totalEg = 0;  // just before the blend
  int32_t materialMg = 0, materialEg = 0;
  int32_t imbalanceMg = 0, imbalanceEg = 0;
  PackedScore psqt[2] = {PACKED_ORIGIN, PACKED_ORIGIN};
  PackedScore mobility[2] = {PACKED_ORIGIN, PACKED_ORIGIN};
  int32_t kingSafety[2] = {0, 0};  // after scaleKingSafety
  PackedScore pieces[2] = {PACKED_ORIGIN, PACKED_ORIGIN};
  PackedScore threats[2] = {PACKED_ORIGIN, PACKED_ORIGIN};
  PackedScore pawns[2] = {PACKED_ORIGIN, PACKED_ORIGIN};
};

// Filled by every traceEvaluation; only the command loop's thread uses it.
extern EvalTrace evalTrace;

// evaluate's computation, recording into trace. settled tells whether a
// special endgame decided the score (then trace holds nothing of this call).
int evaluateRecorded(EvalWorkspace& workspace, const Board& board, EvalTrace& trace, bool& settled);

// The breakdown table of a filled trace, as printed.
std::string formatTrace(const EvalTrace& trace);

// Evaluation units as printed: centipawns, truncated toward zero.
