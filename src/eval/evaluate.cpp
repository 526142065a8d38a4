// The evaluation framework: copy, material and phase, attack maps, space,
// the per-term accumulators, the end-game extras, blend and scale. The traced
// twin runs the same template with the recording switched on.
#include "eval/evaluate.h"

#include <optional>

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/endgames.h"
#include "eval/eval_masks.h"
#include "eval/eval_trace.h"
#include "eval/king_safety.h"
#include "eval/material_cache.h"
#include "eval/pawn_cache.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/space.h"
#include "eval/threats.h"

int32_t scaleMaterial = 100;
int32_t scaleKingSafety = 100;

namespace {

// Adds nothing: the list alone.
struct NoMaps {
  void add(int, Bitboard) {}
};

// The attack maps of one colour, built while the list is filled.
struct AttackMaps {
  Bitboard* byType;  // pawn entry already set
  Bitboard pieces = 0, twice = 0;
  void add(int type, Bitboard a) {
    twice |= a & (byType[PAWN] | pieces);
    byType[type] |= a;
    pieces |= a;
  }
};

// Appends the attacks of each piece of one type from entry n on; returns
// the entry after the last.
template <int TYPE, typename Maps, typename AttacksFrom>
int addAttacks(PieceAttackList& list, int n, Bitboard pieces, Maps& maps, AttacksFrom attacksFrom) {
  for (Bitboard b = pieces; b;) {
    const int s = popLowest(b);
    const Bitboard a = attacksFrom(s);
    list.entries[n++] = {TYPE, s, a};
    maps.add(TYPE, a);
  }
  return n;
}

template <typename Maps>
void fillAttackList(PieceAttackList& list, const Board& board, int colour, Maps& maps) {
  const Bitboard* own = board.pieces[colour];
  // Own sliders of the same kind are transparent, so batteries add up.
  const Bitboard base = board.occupancy[colour ^ 1] | own[PAWN] | own[KING] | own[KNIGHT];
  const Bitboard bishopBlockers = base | own[ROOK], rookBlockers = base | own[BISHOP];
  int n = addAttacks<KNIGHT>(list, 0, own[KNIGHT], maps, [](int s) { return knightAttacks[s]; });
  list.knightsEnd = n;
  n = addAttacks<BISHOP>(list, n, own[BISHOP], maps, [=](int s) { return bishopAttacks(s, bishopBlockers); });
  list.bishopsEnd = n;
  n = addAttacks<ROOK>(list, n, own[ROOK], maps, [=](int s) { return rookAttacks(s, rookBlockers); });
  list.rooksEnd = n;
  list.count = addAttacks<QUEEN>(list, n, own[QUEEN], maps,
                                 [=](int s) { return bishopAttacks(s, base) | rookAttacks(s, base); });
}

}  // namespace

void buildAttackList(PieceAttackList& list, const Board& board, int colour) {
  NoMaps none;
  fillAttackList(list, board, colour, none);
}

namespace {

// The attack list of colour C and, from it in list order, its attack maps.
template <int C>
void buildAttacks(EvalWorkspace& ws, const Board& board) {
  Bitboard* byType = ws.attacksByType[C];
  byType[PAWN] = pawnAttackSet<C>(ws.pieces[C][PAWN]);
  byType[KNIGHT] = byType[BISHOP] = byType[ROOK] = byType[QUEEN] = 0;
  AttackMaps maps{byType};
  fillAttackList(ws.attackList[C], board, C, maps);
  ws.pieceAttacks[C] = maps.pieces;
  ws.doubleAttacks[C] = maps.twice;
}

// The pawn-king distance and the pull of the end-game score toward 0.
int endgameExtras(const EvalWorkspace& ws, const PawnEntry& pawns, int eg) {
  const Bitboard whitePawns = ws.pieces[WHITE][PAWN], blackPawns = ws.pieces[BLACK][PAWN];
  const int pawnCount = ws.pieceCount[WHITE][PAWN] + ws.pieceCount[BLACK][PAWN];
  const int wk = ws.kingSquare[WHITE], bk = ws.kingSquare[BLACK];
  if (pawnCount) {
    const int sum = pawnDistanceSum(pawns, bk) - pawnDistanceSum(pawns, wk);
    eg += PAWN_KING_DISTANCE * (sum / pawnCount);
  }
  const int fileDistance = fileOf(wk) - fileOf(bk), rankDistance = rankOf(wk) - rankOf(bk);
  const int adjustment =
      PULL_PER_PAWN_FILE * popCount(Bitboard(fileSet(whitePawns) ^ fileSet(blackPawns))) + PULL_PER_PAWN * pawnCount +
      PULL_KING_OFFSET *
          ((fileDistance < 0 ? -fileDistance : fileDistance) - (rankDistance < 0 ? -rankDistance : rankDistance)) -
      PULL_BASE;
  if (eg > 0) return eg + adjustment > 0 ? eg + adjustment : 0;
  if (eg < 0) return eg - adjustment < 0 ? eg - adjustment : 0;
  return 0;
}

// The board's sets and counts, copied into the workspace.
void copyBoard(EvalWorkspace& ws, const Board& board) {
  for (int c = 0; c < 2; ++c) {
    for (int t = PAWN; t <= KING; ++t) {
      ws.pieces[c][t] = board.pieces[c][t];
      ws.pieceCount[c][t] = popCount(board.pieces[c][t]);
    }
    ws.occupancy[c] = board.occupancy[c];
    ws.kingSquare[c] = board.kingSquare[c];
  }
  ws.all = ws.occupancy[WHITE] | ws.occupancy[BLACK];
  ws.sideToMove = board.sideToMove;
  ws.castlingRights = board.castlingRights;
}

// The pawn sets the later terms read.
void buildPawnSets(EvalWorkspace& ws) {
  const Bitboard whitePawns = ws.pieces[WHITE][PAWN], blackPawns = ws.pieces[BLACK][PAWN];
  ws.rammedPawns[WHITE] = whitePawns & (blackPawns >> 8);
  ws.rammedPawns[BLACK] = blackPawns & (whitePawns << 8);
  ws.pawnlessFiles = ~fileFill(whitePawns | blackPawns);
}

void knightsAndRams(const EvalWorkspace& ws, int& mg, int& eg) {
  const int rams = popCount(ws.rammedPawns[WHITE]);
  const int r2 = rams * rams;
  const int nw = ws.pieceCount[WHITE][KNIGHT], nb = ws.pieceCount[BLACK][KNIGHT];
  mg += KNIGHT_RAMS_MG * nw * r2 / 4 - KNIGHT_RAMS_MG * nb * r2 / 4;
  eg += KNIGHT_RAMS_EG * nw * r2 / 4 - KNIGHT_RAMS_EG * nb * r2 / 4;
}

// The piece-square score of each side: the pawns' from their entry, the
// other pieces' summed here.
void pieceSquares(EvalWorkspace& ws, const PawnEntry& pawns) {
  for (int c = 0; c < 2; ++c) {
    PackedScore sum = pawns.squareSums[c];
    for (int type = KNIGHT; type <= KING; ++type) sum += pieceSquareSum(c, type, ws.pieces[c][type]);
    ws.psqtScore[c] = sum;
  }
}

// White's minus Black's packed terms, added to the two phase scores.
void addDifference(const PackedScore score[2], int& mg, int& eg) {
  mg += mgDifference(score[WHITE], score[BLACK]);
  eg += egDifference(score[WHITE], score[BLACK]);
}

// Where the material and pawn entries come from: computed for this call
// alone, or looked up in a thread's caches.
struct FreshEntries {
  MaterialEntry materialEntry;
  PawnEntry pawnEntry;
  const MaterialEntry& material(const EvalWorkspace& ws) {
    computeMaterialEntry(materialEntry, ws);
    return materialEntry;
  }
  PawnEntry& pawns(const EvalWorkspace& ws) {
    computePawnEntry(pawnEntry, ws);
    return pawnEntry;
  }
};

struct CachedEntries {
  PawnCache& pawnCache;
  MaterialCache& materialCache;
  const MaterialEntry& material(const EvalWorkspace& ws) { return probeMaterialCache(materialCache, ws); }
  PawnEntry& pawns(const EvalWorkspace& ws) { return probePawnCache(pawnCache, ws); }
};

// The score of a special endgame, when the material has one that settles it.
std::optional<int> specialEndgameScore(const EvalWorkspace& ws, const MaterialEntry& material) {
  if (material.specialEndgame == SPECIAL_NONE) return std::nullopt;
  const int special = scoreSpecialEndgame(material.specialEndgame, ws);
  if (special == NO_SPECIAL_SCORE) return std::nullopt;
  return special;
}

// Material with tempo, then the imbalance, both after scaleMaterial: the
// phase scores they start.
template <bool TRACE>
void materialScores(const EvalWorkspace& ws, const MaterialEntry& material, int& mg, int& eg, EvalTrace* trace) {
  const int tempo = ws.sideToMove == WHITE ? TEMPO : -TEMPO;
  mg = scaleMaterial * (ws.materialMg[WHITE] - ws.materialMg[BLACK] + tempo) / 100;
  eg = scaleMaterial * (material.materialEg[WHITE] - material.materialEg[BLACK]) / 100;
  const int imbalanceMg = scaleMaterial * material.imbalanceMg / 100;
  const int imbalanceEg = scaleMaterial * material.imbalanceEg / 100;
  if constexpr (TRACE) {
    trace->materialMg = mg;
    trace->materialEg = eg;
    trace->imbalanceMg = imbalanceMg;
    trace->imbalanceEg = imbalanceEg;
  }
  mg += imbalanceMg;
  eg += imbalanceEg;
}

// Each side's king safety, after scaleKingSafety; the end game has none.
void kingSafeties(const EvalWorkspace& ws, PawnEntry& pawns, int safety[2]) {
  safety[WHITE] = safety[BLACK] = 0;
  if (ws.endgameWeight >= FULL_ENDGAME) return;
  safety[WHITE] = kingSafetyWithShelter(ws, WHITE, pawnShelter(pawns, ws, WHITE)) * scaleKingSafety / 100;
  safety[BLACK] = kingSafetyWithShelter(ws, BLACK, pawnShelter(pawns, ws, BLACK)) * scaleKingSafety / 100;
}

// The pieces, mobility, threats and pawns, each side's terms in the
// workspace and their difference added to the phase scores.
void addPieceAndPawnTerms(EvalWorkspace& ws, const PawnEntry& pawns, int& mg, int& eg) {
  ws.pawnAttackSpan[WHITE] = pawns.attackSpan[WHITE];
  ws.pawnAttackSpan[BLACK] = pawns.attackSpan[BLACK];
  evaluatePieces(ws);
  addDifference(ws.piecesScore, mg, eg);
  addDifference(ws.psqtScore, mg, eg);
  addDifference(ws.mobilityScore, mg, eg);
  evaluateThreats(ws);
  addDifference(ws.threatsScore, mg, eg);
  evaluatePawns(ws, pawns);
  addDifference(ws.pawnsScore, mg, eg);
}

void recordTerms(const EvalWorkspace& ws, const int safety[2], int mg, int eg, EvalTrace& trace) {
  trace.kingSafety[WHITE] = safety[WHITE];
  trace.kingSafety[BLACK] = safety[BLACK];
  trace.totalMg = mg;
  trace.totalEg = eg;
  for (int c = 0; c < 2; ++c) {
    trace.psqt[c] = ws.psqtScore[c];
    trace.mobility[c] = ws.mobilityScore[c];
    trace.pieces[c] = ws.piecesScore[c];
    trace.threats[c] = ws.threatsScore[c];
    trace.pawns[c] = ws.pawnsScore[c];
  }
}

// The two phases blended, then drawish endings scaled down; a result of 0
// stays 0 whatever the factor.
int blendAndScale(const EvalWorkspace& ws, const MaterialEntry& material, int mg, int eg) {
  int result = ((FULL_ENDGAME - ws.endgameWeight) * mg + ws.endgameWeight * eg) / FULL_ENDGAME;
  const int factor = material.scaleFactors[result > 0 ? 0 : 1];
  if (factor != NEUTRAL_SCALE) result = result * factor / NEUTRAL_SCALE;
  return result;
}

template <bool TRACE, typename Entries>
int evaluateSteps(EvalWorkspace& ws, const Board& board, Entries& entries, EvalTrace* trace, bool* settled) {
  copyBoard(ws, board);
  const MaterialEntry& material = entries.material(ws);

  // With little left, a special endgame may settle the score.
  ws.endgameWeight = material.endgameWeight;
  const std::optional<int> special = specialEndgameScore(ws, material);
  if constexpr (TRACE) *settled = special.has_value();
  if (special) return *special;

  buildAttacks<WHITE>(ws, board);
  buildAttacks<BLACK>(ws, board);
  buildPawnSets(ws);
  PawnEntry& pawns = entries.pawns(ws);
  ws.materialMg[WHITE] = material.materialMg[WHITE];
  ws.materialMg[BLACK] = material.materialMg[BLACK];
  int mg, eg;
  materialScores<TRACE>(ws, material, mg, eg, trace);

  knightsAndRams(ws, mg, eg);
  pieceSquares(ws, pawns);
  addSpace(ws, pawns, mg, eg);
  ws.kingZone[WHITE] = kingAttacks[ws.kingSquare[WHITE]];
  ws.kingZone[BLACK] = kingAttacks[ws.kingSquare[BLACK]];
  int safety[2];
  kingSafeties(ws, pawns, safety);
  mg += safety[WHITE] - safety[BLACK];

  addPieceAndPawnTerms(ws, pawns, mg, eg);
  if (ws.endgameWeight > 0) eg = endgameExtras(ws, pawns, eg);
  if constexpr (TRACE) recordTerms(ws, safety, mg, eg, *trace);

  const int result = blendAndScale(ws, material, mg, eg);
  if constexpr (TRACE) trace->final = result;
  return result;
}

}  // namespace

int evaluate(EvalWorkspace& workspace, const Board& board) {
  FreshEntries entries;
  return evaluateSteps<false>(workspace, board, entries, nullptr, nullptr);
}

int evaluateWithCaches(EvalWorkspace& workspace, const Board& board, PawnCache& pawnCache,
                       MaterialCache& materialCache) {
  CachedEntries entries{pawnCache, materialCache};
  return evaluateSteps<false>(workspace, board, entries, nullptr, nullptr);
}

int evaluateRecorded(EvalWorkspace& workspace, const Board& board, EvalTrace& trace, bool& settled) {
  FreshEntries entries;
  return evaluateSteps<true>(workspace, board, entries, &trace, &settled);
}
