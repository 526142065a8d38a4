// King safety: pawn shelter and storm, danger from the enemy's attacks on
// the king's surroundings, and castling rights still held. Middle game only.
#pragma once

#include "eval/evaluate.h"

// Shelter of the own pawns minus the storm of the enemy's on the king's file
// and its two neighbours (files b..g for a king on the edge).
int shelterScore(const EvalWorkspace& workspace, int colour);

// Danger points (>= 0) from the enemy's attacks; shelter is colour's
// shelterScore. Needs the attack maps and lists of both colours.
int kingDanger(const EvalWorkspace& workspace, int colour, int shelter);

// The final step of kingDanger: total is the accumulated attack weight,
// wingAttacks the count of attacked wing squares.
inline int dangerPoints(int total, int wingAttacks) {
  int points = 3 * wingAttacks;
  if (total > 0) {
    const int squared = total * total / 128;
    points += squared < 600 ? squared : 600;
  }
  return points;
}

// Shelter minus danger plus the castling bonus, before scaleKingSafety.
int kingSafety(const EvalWorkspace& workspace, int colour);
// The same, with colour's shelterScore already known.
int kingSafetyWithShelter(const EvalWorkspace& workspace, int colour, int shelter);
