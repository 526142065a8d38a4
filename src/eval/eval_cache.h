// The per-thread caches of the evaluation: whole evaluations by position key,
// pawn-structure entries by the pawns and material entries by the material.
// Each belongs to one search thread, so none needs a lock.
#pragma once

#include <cstdint>

#include "eval/evaluate.h"
#include "eval/material_cache.h"
#include "eval/pawn_cache.h"

struct EvalCacheEntry {
  uint64_t key;  // the whole zobristKey
  int32_t eval;  // White's point of view, exactly as evaluate returns it
};

constexpr int EVAL_CACHE_BITS = 12;

struct EvalCaches {
  EvalCacheEntry evals[1 << EVAL_CACHE_BITS];
  // The scale settings the stored evaluations were computed with.
  int32_t scaleMaterial, scaleKingSafety;
  PawnCache pawns;
  MaterialCache material;
};

void clearEvalCaches(EvalCaches& caches);

// evaluate's result, from the caches where they hold it. A change of either
// scale setting empties the evaluation cache first.
int evaluateCached(EvalCaches& caches, EvalWorkspace& workspace, const Board& board);
