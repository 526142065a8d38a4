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

// The recognisers, chosen by the material alone.
enum SpecialEndgame : uint8_t {
  SPECIAL_NONE,
  SPECIAL_MATING_WHITE,  // a rook or queen against a bare king
  SPECIAL_MATING_BLACK,
  SPECIAL_KING_PAWN_WHITE,
  SPECIAL_KING_PAWN_BLACK,
  SPECIAL_DRAW,  // one minor or rook each, or two knights
  SPECIAL_PAWN_AND_UNIT_WHITE,
  SPECIAL_PAWN_AND_UNIT_BLACK,
  SPECIAL_TWO_PIECES_WHITE,
  SPECIAL_TWO_PIECES_BLACK,
};

// The recogniser for the workspace's piece counts, or SPECIAL_NONE.
int specialEndgameKind(const EvalWorkspace& workspace);

// A recogniser's score from White's point of view, or NO_SPECIAL_SCORE.
// Reads only the copied sets, counts, king squares and side to move.
int scoreSpecialEndgame(int kind, const EvalWorkspace& workspace);

// Both steps: a score from White's point of view, or NO_SPECIAL_SCORE.
int probeSpecialEndgame(const EvalWorkspace& workspace);

// 1..32; the blended result is scaled by factor / 32. Needs materialMg and
// endgameWeight.
int scaleFactor(const EvalWorkspace& workspace, int result);
