#include "eval/material_cache.h"

#include "eval/endgames.h"
#include "eval/eval_masks.h"

namespace {

// Two bishops cover both square colours; together they are worth more.
constexpr int BISHOP_PAIR_BONUS = 58;
// A count needs at most four bits, so no configuration reaches this key.
constexpr uint64_t NO_MATERIAL_KEY = ~uint64_t(0);

// The imbalance of each piece type against each lesser one.
void imbalance(const EvalWorkspace& ws, int32_t& imbalanceMg, int32_t& imbalanceEg) {
  int mg = 0, eg = 0;
  const int32_t* white = ws.pieceCount[WHITE];
  const int32_t* black = ws.pieceCount[BLACK];
  for (int m = KNIGHT; m <= QUEEN; ++m)
    for (int u = PAWN; u < m; ++u) {
      // Equal material cancels to 0. With 2 knights and 5 pawns against 1 knight and 6, the
      // knight-pawn term is 2 * 6 - 1 * 5 = 7.
      const int v = white[m] * black[u] - black[m] * white[u];
      mg += imbalanceWeights[MG][m][u] * v;
      eg += imbalanceWeights[EG][m][u] * v;
    }
  imbalanceMg = mg;
  imbalanceEg = eg;
}

inline uint32_t materialIndex(uint64_t key) {
  // The product wraps modulo 2^64; its top bits, which depend on the whole key, give a slot in
  // 0..1023.
  return uint32_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - MATERIAL_CACHE_BITS));
}

}  // namespace

uint64_t materialKey(const EvalWorkspace& ws) {
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= QUEEN; ++t) key |= uint64_t(ws.pieceCount[c][t]) << (4 * (5 * c + t));
  for (int c = 0; c < 2; ++c) {
    const Bitboard bishops = ws.pieces[c][BISHOP];
    // Counts alone cannot tell a true bishop pair from two bishops on one colour.
    key |= uint64_t((bishops & LIGHT_SQUARES) != 0) << (40 + 2 * c);
    key |= uint64_t((bishops & DARK_SQUARES) != 0) << (41 + 2 * c);
  }
  return key;
}

void computeMaterialEntry(MaterialEntry& entry, const EvalWorkspace& ws) {
  int phaseMaterial = 0;
  for (int c = 0; c < 2; ++c) {
    int mg = 0, eg = 0;
    for (int t = PAWN; t <= QUEEN; ++t) {
      mg += ws.pieceCount[c][t] * materialValues[MG][t];
      eg += ws.pieceCount[c][t] * materialValues[EG][t];
      phaseMaterial += ws.pieceCount[c][t] * phaseWeights[t];
    }
    if ((ws.pieces[c][BISHOP] & LIGHT_SQUARES) && (ws.pieces[c][BISHOP] & DARK_SQUARES)) {
      mg += BISHOP_PAIR_BONUS;
      eg += BISHOP_PAIR_BONUS;
    }
    entry.materialMg[c] = mg;
    entry.materialEg[c] = eg;
  }
  entry.key = materialKey(ws);
  // The weight is clamped to 0..1000, so it fits; a phase sum of 5260 gives 1000 - 3180 * 1000 /
  // 6360 = 500.
  entry.endgameWeight = int16_t(endgameWeightFromPhase(phaseMaterial));
  entry.specialEndgame = uint8_t(entry.endgameWeight == FULL_ENDGAME ? specialEndgameKind(ws) : SPECIAL_NONE);
  imbalance(ws, entry.imbalanceMg, entry.imbalanceEg);

  // The scale factor reads the material through the workspace; only the
  // sign of the result matters to it.
  EvalWorkspace scratch;
  // Only the fields assigned here are set in scratch; scaleFactor must read no others.
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= KING; ++t) {
      scratch.pieces[c][t] = ws.pieces[c][t];
      scratch.pieceCount[c][t] = ws.pieceCount[c][t];
    }
  scratch.materialMg[WHITE] = entry.materialMg[WHITE];
  scratch.materialMg[BLACK] = entry.materialMg[BLACK];
  scratch.endgameWeight = entry.endgameWeight;
  entry.scaleFactors[0] = uint8_t(scaleFactor(scratch, 1));
  entry.scaleFactors[1] = uint8_t(scaleFactor(scratch, -1));
}

void clearMaterialCache(MaterialCache& cache) {
  // Needed before the first probe: bare kings have key 0, which a zero-filled slot would match.
  for (MaterialEntry& entry : cache.entries) entry.key = NO_MATERIAL_KEY;
}

const MaterialEntry& probeMaterialCache(MaterialCache& cache, const EvalWorkspace& ws) {
  const uint64_t key = materialKey(ws);
  MaterialEntry& entry = cache.entries[materialIndex(key)];
  if (entry.key != key) computeMaterialEntry(entry, ws);
  // The reference holds this material only until another key mapping to the slot replaces it.
  return entry;
}

namespace {

// The entry of the board's material, from the cache.
const MaterialEntry& materialOf(MaterialCache& cache, const Board& board) {
  EvalWorkspace ws;
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= KING; ++t) {
      ws.pieces[c][t] = board.pieces[c][t];
      ws.pieceCount[c][t] = popCount(board.pieces[c][t]);
    }
  return probeMaterialCache(cache, ws);
}

}  // namespace

int drawishScaleFactor(MaterialCache& cache, const Board& board, int whiteResult) {
  // Only opposite-coloured bishops or a side with at most one pawn scale.
  const bool bishopEach = popCount(board.pieces[WHITE][BISHOP]) == 1 && popCount(board.pieces[BLACK][BISHOP]) == 1;
  if (!bishopEach && popCount(board.pieces[WHITE][PAWN]) > 1 && popCount(board.pieces[BLACK][PAWN]) > 1)
    return NEUTRAL_SCALE;
  return materialOf(cache, board).scaleFactors[whiteResult > 0 ? 0 : 1];
}

bool hasSpecialEndgame(MaterialCache& cache, const Board& board) {
  // Every recogniser wants a bare king or at most two pawns and pieces in all.
  if (popCount(board.occupancy[WHITE]) > 1 && popCount(board.occupancy[BLACK]) > 1 &&
      popCount(board.occupancy[WHITE] | board.occupancy[BLACK]) > 4)
    return false;
  return materialOf(cache, board).specialEndgame != SPECIAL_NONE;
}
