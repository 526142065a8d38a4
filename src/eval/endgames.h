// Endgame knowledge on top of the general evaluation: recognisers of a few
// material configurations that replace the whole score, and the scale factor
// that shrinks drawish scores toward 0.
#pragma once

#include "eval/evaluate.h"

constexpr int NO_SPECIAL_SCORE = -32767;

// 0 in a corner, 6 on the four centre squares.
inline int edgeDistance(int square) {
  const int rank = square >> 3, file = square & 7;
  return (rank < 7 - rank ? rank : 7 - rank) + (file < 7 - file ? file : 7 - file);
}

// A score from White's point of view, or NO_SPECIAL_SCORE. Reads only the
// copied sets, counts, king squares and side to move of the workspace.
int probeSpecialEndgame(const EvalWorkspace& workspace);

// 1..32; the blended result is scaled by factor / 32. Needs materialMg and
// endgameWeight.
int scaleFactor(const EvalWorkspace& workspace, int result);
