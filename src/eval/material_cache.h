// What the evaluation takes from the material configuration alone (the piece
// counts and the square colours of the bishops), and a per-thread cache of it.
#pragma once

#include <cstdint>

#include "eval/evaluate.h"

struct MaterialEntry {
  uint64_t key;           // materialKey, stored whole: a match is never a collision
  int32_t materialMg[2];  // with the bishop pair, before scaleMaterial
  int32_t materialEg[2];
  int32_t imbalanceMg, imbalanceEg;  // before scaleMaterial
  int16_t endgameWeight;
  uint8_t specialEndgame;  // the recogniser to consult, SPECIAL_NONE when none applies
  // The scale factor of a blended result above 0 ([0]) and below 0 ([1]).
  uint8_t scaleFactors[2];
};

// Four bits for each count of pawns to queens of each colour, then whether
// each colour has a bishop on light squares and one on dark squares. Needs
// the copied sets and counts of the workspace.
uint64_t materialKey(const EvalWorkspace& workspace);

// The entry of the workspace's material. Needs the copied sets and counts.
void computeMaterialEntry(MaterialEntry& entry, const EvalWorkspace& workspace);

constexpr int MATERIAL_CACHE_BITS = 10;

struct MaterialCache {
  MaterialEntry entries[1 << MATERIAL_CACHE_BITS];
};

void clearMaterialCache(MaterialCache& cache);

// The cached entry for the workspace's material, computed on a miss.
const MaterialEntry& probeMaterialCache(MaterialCache& cache, const EvalWorkspace& workspace);

// The factor, out of NEUTRAL_SCALE, by which the material scales a result of
// that sign (White's point of view) down in a drawish ending, from the cache.
// Needs only the board, so another evaluation can share the rule.
int drawishScaleFactor(MaterialCache& cache, const Board& board, int whiteResult);

// Whether the board's material is one of the endings the classical
// evaluation has a recogniser for (mating a bare king, king and pawn, the
// dead draws), from the cache.
bool hasSpecialEndgame(MaterialCache& cache, const Board& board);
