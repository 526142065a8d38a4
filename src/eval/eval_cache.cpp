#include "eval/eval_cache.h"

namespace {

void clearEvals(EvalCaches& caches) {
  // An empty slot holds the key of all ones: a position that has that key is
  // no likelier than two positions sharing one, which the table accepts too.
  for (EvalCacheEntry& entry : caches.evals) entry = EvalCacheEntry{~uint64_t(0), 0};
  caches.scaleMaterial = scaleMaterial;
  caches.scaleKingSafety = scaleKingSafety;
}

}  // namespace

void clearEvalCaches(EvalCaches& caches) {
  clearEvals(caches);
  clearPawnCache(caches.pawns);
  clearMaterialCache(caches.material);
}

int evaluateCached(EvalCaches& caches, EvalWorkspace& workspace, const Board& board) {
  if (caches.scaleMaterial != scaleMaterial || caches.scaleKingSafety != scaleKingSafety) clearEvals(caches);
  EvalCacheEntry& entry = caches.evals[board.zobristKey & ((1u << EVAL_CACHE_BITS) - 1)];
  if (entry.key == board.zobristKey) return entry.eval;
  const int eval = evaluateWithCaches(workspace, board, caches.pawns, caches.material);
  entry.key = board.zobristKey;
  entry.eval = eval;
  return eval;
}
