// Shared helpers of the evaluation tests.
#pragma once

#include <string>
#include <utility>

#include "board/fen.h"
#include "eval/eval_trace.h"
#include "eval/evaluate.h"

struct Evaluated {
  EvalWorkspace workspace;
  int score;
};

inline Evaluated evaluateFen(const std::string& fen) {
  Evaluated e;
  e.score = evaluate(e.workspace, parseFen(fen));
  return e;
}

// The unbiased halves of a packed accumulator, as {mg, eg}.
inline std::pair<int, int> halves(PackedScore acc) { return {mgOf(acc), egOf(acc)}; }

// Sets the two scale settings for one scope and restores the defaults.
struct ScaleSettings {
  ScaleSettings(int material, int kingSafety) {
    scaleMaterial = material;
    scaleKingSafety = kingSafety;
  }
  ~ScaleSettings() {
    scaleMaterial = 100;
    scaleKingSafety = 100;
  }
};
