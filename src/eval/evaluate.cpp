// The evaluation framework: copy, material and phase, attack maps, space,
// the per-term accumulators, the end-game extras, blend and scale. The traced
// twin runs the same template with the recording switched on.
#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/endgames.h"
#include "eval/eval_masks.h"
#include "eval/eval_trace.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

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

template <typename Maps>
void fillAttackList(PieceAttackList& list, const Board& board, int colour, Maps& maps) {
  const Bitboard* own = board.pieces[colour];
  // Own sliders of the same kind are transparent, so batteries add up.
  const Bitboard base = board.occupancy[colour ^ 1] | own[PAWN] | own[KING] | own[KNIGHT];
  int n = 0;
  for (Bitboard b = own[KNIGHT]; b;) {
    const int s = popLowest(b);
    const Bitboard a = knightAttacks[s];
    list.entries[n++] = {KNIGHT, s, a};
    maps.add(KNIGHT, a);
  }
  list.knightsEnd = n;
  for (Bitboard b = own[BISHOP]; b;) {
    const int s = popLowest(b);
    const Bitboard a = bishopAttacks(s, base | own[ROOK]);
    list.entries[n++] = {BISHOP, s, a};
    maps.add(BISHOP, a);
  }
  list.bishopsEnd = n;
  for (Bitboard b = own[ROOK]; b;) {
    const int s = popLowest(b);
    const Bitboard a = rookAttacks(s, base | own[BISHOP]);
    list.entries[n++] = {ROOK, s, a};
    maps.add(ROOK, a);
  }
  list.rooksEnd = n;
  for (Bitboard b = own[QUEEN]; b;) {
    const int s = popLowest(b);
    const Bitboard a = bishopAttacks(s, base) | rookAttacks(s, base);
    list.entries[n++] = {QUEEN, s, a};
    maps.add(QUEEN, a);
  }
  list.count = n;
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

// Space for colour C; counted in plain MG and EG amounts.
template <int C>
void space(const EvalWorkspace& ws, int& mg, int& eg) {
  constexpr int E = C ^ 1;
  const Bitboard allPawns = ws.pieces[WHITE][PAWN] | ws.pieces[BLACK][PAWN];
  const int w = popCount(ws.occupancy[C]) - popCount(ws.pawnlessFiles & RANK_1);
  if (w <= 0) return;
  const Bitboard own = ws.pieces[C][PAWN], enemy = ws.pieces[E][PAWN];
  const Bitboard excluded = allPawns | ws.attacksByType[E][PAWN];
  // One to four ranks behind the own pawns and in front of the enemy's.
  Bitboard behind = backward<C>(own), ahead = backward<C>(enemy);
  behind |= backward<C>(behind);
  ahead |= backward<C>(ahead);
  behind |= C == WHITE ? behind >> 16 : behind << 16;
  ahead |= C == WHITE ? ahead >> 16 : ahead << 16;
  behind &= ~excluded;
  ahead &= ~excluded & (~ws.pieceAttacks[E] | ws.pieceAttacks[C]) & ~behind;
  const int count = 39 * popCount(behind & CENTRE_FILES) + 16 * popCount(behind & FLANK_FILES) +
                    14 * popCount(ahead & CENTRE_FILES) + popCount(ahead & FLANK_FILES);
  const int sign = C == WHITE ? 1 : -1;
  mg += sign * (count * w * w / 512);
  eg += sign * (count * w * w / 1024);
}

// The pawn-king distance and the pull of the end-game score toward 0.
int endgameExtras(const EvalWorkspace& ws, int eg) {
  const Bitboard whitePawns = ws.pieces[WHITE][PAWN], blackPawns = ws.pieces[BLACK][PAWN];
  const int pawnCount = ws.pieceCount[WHITE][PAWN] + ws.pieceCount[BLACK][PAWN];
  const int wk = ws.kingSquare[WHITE], bk = ws.kingSquare[BLACK];
  if (pawnCount) {
    int sum = 0;
    for (Bitboard b = whitePawns | blackPawns; b;) {
      const int p = popLowest(b);
      sum += manhattanDistance[p][bk] - manhattanDistance[p][wk];
    }
    eg += 16 * (sum / pawnCount);
  }
  const int fileDistance = fileOf(wk) - fileOf(bk), rankDistance = rankOf(wk) - rankOf(bk);
  const int adjustment = 5 * popCount(Bitboard(fileSet(whitePawns) ^ fileSet(blackPawns))) + 6 * pawnCount +
                         2 * ((fileDistance < 0 ? -fileDistance : fileDistance) -
                              (rankDistance < 0 ? -rankDistance : rankDistance)) -
                         42;
  if (eg > 0) return eg + adjustment > 0 ? eg + adjustment : 0;
  if (eg < 0) return eg - adjustment < 0 ? eg - adjustment : 0;
  return 0;
}

template <bool TRACE>
int evaluateSteps(EvalWorkspace& ws, const Board& board, EvalTrace* trace, bool* settled) {
  // 1. Copy.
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

  // 2. Material and phase.
  int materialEg[2];
  int phaseMaterial = 0;
  for (int c = 0; c < 2; ++c) {
    int mg = 0, eg = 0;
#pragma GCC unroll 5
    for (int t = PAWN; t <= QUEEN; ++t) {
      mg += ws.pieceCount[c][t] * materialValues[MG][t];
      eg += ws.pieceCount[c][t] * materialValues[EG][t];
      phaseMaterial += ws.pieceCount[c][t] * phaseWeights[t];
    }
    ws.materialMg[c] = mg;
    materialEg[c] = eg;
  }

  // 3. End-game weight, and the special endgames when little is left.
  ws.endgameWeight = endgameWeightFromPhase(phaseMaterial);
  if (ws.endgameWeight == 1000) {
    const int special = probeSpecialEndgame(ws);
    if (special != NO_SPECIAL_SCORE) {
      if constexpr (TRACE) *settled = true;
      return special;
    }
  }
  if constexpr (TRACE) *settled = false;

  // 4, 5. Attack lists and maps.
  buildAttacks<WHITE>(ws, board);
  buildAttacks<BLACK>(ws, board);

  // 6. Pawn sets.
  const Bitboard whitePawns = ws.pieces[WHITE][PAWN], blackPawns = ws.pieces[BLACK][PAWN];
  ws.rammedPawns[WHITE] = whitePawns & (blackPawns >> 8);
  ws.rammedPawns[BLACK] = blackPawns & (whitePawns << 8);
  ws.pawnlessFiles = ~fileFill(whitePawns | blackPawns);

  // 7. Bishop pair.
  for (int c = 0; c < 2; ++c)
    if ((ws.pieces[c][BISHOP] & LIGHT_SQUARES) && (ws.pieces[c][BISHOP] & DARK_SQUARES)) {
      ws.materialMg[c] += 58;
      materialEg[c] += 58;
    }

  // 8. Material with tempo.
  const int tempo = ws.sideToMove == WHITE ? 22 : -22;
  int mg = scaleMaterial * (ws.materialMg[WHITE] - ws.materialMg[BLACK] + tempo) / 100;
  int eg = scaleMaterial * (materialEg[WHITE] - materialEg[BLACK]) / 100;
  if constexpr (TRACE) {
    trace->materialMg = mg;
    trace->materialEg = eg;
  }

  // 9. Imbalance.
  {
    int imbMg = 0, imbEg = 0;
    const int32_t* white = ws.pieceCount[WHITE];
    const int32_t* black = ws.pieceCount[BLACK];
    // Unrolled, the zero weights drop out.
#pragma GCC unroll 5
    for (int m = KNIGHT; m <= QUEEN; ++m)
#pragma GCC unroll 5
      for (int u = PAWN; u < m; ++u) {
        const int v = white[m] * black[u] - black[m] * white[u];
        imbMg += imbalanceWeights[MG][m][u] * v;
        imbEg += imbalanceWeights[EG][m][u] * v;
      }
    imbMg = scaleMaterial * imbMg / 100;
    imbEg = scaleMaterial * imbEg / 100;
    mg += imbMg;
    eg += imbEg;
    if constexpr (TRACE) {
      trace->imbalanceMg = imbMg;
      trace->imbalanceEg = imbEg;
    }
  }

  // 10. Knights and rams.
  {
    const int rams = popCount(ws.rammedPawns[WHITE]);
    const int r2 = rams * rams;
    const int nw = ws.pieceCount[WHITE][KNIGHT], nb = ws.pieceCount[BLACK][KNIGHT];
    mg += 2 * nw * r2 / 4 - 2 * nb * r2 / 4;
    eg += 7 * nw * r2 / 4 - 7 * nb * r2 / 4;
  }

  // 11. Pawn piece-square values.
  for (int c = 0; c < 2; ++c) {
    PackedScore acc = PACKED_ORIGIN;
    for (Bitboard b = ws.pieces[c][PAWN]; b;) acc += psqt[c][PAWN][popLowest(b)];
    ws.psqtScore[c] = acc;
  }

  // 12. Space.
  space<WHITE>(ws, mg, eg);
  space<BLACK>(ws, mg, eg);

  // 13. King zones and king squares.
  for (int c = 0; c < 2; ++c) {
    ws.kingZone[c] = kingAttacks[ws.kingSquare[c]];
    ws.psqtScore[c] += psqt[c][KING][ws.kingSquare[c]];
  }

  // 14. King safety.
  {
    int white = 0, black = 0;
    if (ws.endgameWeight < 1000) {
      white = kingSafety(ws, WHITE) * scaleKingSafety / 100;
      black = kingSafety(ws, BLACK) * scaleKingSafety / 100;
      mg += white - black;
    }
    if constexpr (TRACE) {
      trace->kingSafety[WHITE] = white;
      trace->kingSafety[BLACK] = black;
    }
  }

  // 15. Pawn attack spans.
  {
    const Bitboard whiteFront = fillUp(whitePawns << 8), blackFront = fillDown(blackPawns >> 8);
    ws.pawnAttackSpan[WHITE] = ((whiteFront >> 1) & NOT_FILE_H) | ((whiteFront << 1) & NOT_FILE_A);
    ws.pawnAttackSpan[BLACK] = ((blackFront >> 1) & NOT_FILE_H) | ((blackFront << 1) & NOT_FILE_A);
  }

  // 16, 17. Pieces, piece-square values and mobility.
  evaluatePieces(ws);
  mg += mgDifference(ws.piecesScore[WHITE], ws.piecesScore[BLACK]) +
        mgDifference(ws.psqtScore[WHITE], ws.psqtScore[BLACK]) +
        mgDifference(ws.mobilityScore[WHITE], ws.mobilityScore[BLACK]);
  eg += egDifference(ws.piecesScore[WHITE], ws.piecesScore[BLACK]) +
        egDifference(ws.psqtScore[WHITE], ws.psqtScore[BLACK]) +
        egDifference(ws.mobilityScore[WHITE], ws.mobilityScore[BLACK]);

  // 18. Threats.
  evaluateThreats(ws);
  mg += mgDifference(ws.threatsScore[WHITE], ws.threatsScore[BLACK]);
  eg += egDifference(ws.threatsScore[WHITE], ws.threatsScore[BLACK]);

  // 19. Pawns.
  evaluatePawns(ws);
  mg += mgDifference(ws.pawnsScore[WHITE], ws.pawnsScore[BLACK]);
  eg += egDifference(ws.pawnsScore[WHITE], ws.pawnsScore[BLACK]);

  // 20. End-game extras.
  if (ws.endgameWeight > 0) eg = endgameExtras(ws, eg);

  if constexpr (TRACE) {
    trace->totalMg = mg;
    trace->totalEg = eg;
    for (int c = 0; c < 2; ++c) {
      trace->psqt[c] = ws.psqtScore[c];
      trace->mobility[c] = ws.mobilityScore[c];
      trace->pieces[c] = ws.piecesScore[c];
      trace->threats[c] = ws.threatsScore[c];
      trace->pawns[c] = ws.pawnsScore[c];
    }
  }

  // 21, 22. Blend and scale.
  int result = ((1000 - ws.endgameWeight) * mg + ws.endgameWeight * eg) / 1000;
  const int factor = scaleFactor(ws, result);
  if (factor != 32) result = result * factor / 32;
  if constexpr (TRACE) trace->final = result;
  return result;
}

}  // namespace

int evaluate(EvalWorkspace& workspace, const Board& board) {
  return evaluateSteps<false>(workspace, board, nullptr, nullptr);
}

int evaluateRecorded(EvalWorkspace& workspace, const Board& board, EvalTrace& trace, bool& settled) {
  return evaluateSteps<true>(workspace, board, &trace, &settled);
}
