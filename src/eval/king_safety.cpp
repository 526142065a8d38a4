#include "eval/king_safety.h"

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/eval_masks.h"

namespace {

// Pawns aimed at a king on the queen side or the king side, seen from White.
constexpr Bitboard QUEENSIDE_CHAIN = 0x2020383838382020ULL;
constexpr Bitboard KINGSIDE_CHAIN = 0x04041C1C1C1C0404ULL;

// The ranks nearest each side: four and five of them.
constexpr Bitboard NEAR_RANKS_4[2] = {0x00000000FFFFFFFFULL, 0xFFFFFFFF00000000ULL};
constexpr Bitboard NEAR_RANKS_5[2] = {0x000000FFFFFFFFFFULL, 0xFFFFFFFFFF000000ULL};

// Both diagonals through a square, on an empty board.
inline Bitboard diagonalLines(int square) {
  constexpr Bitboard MAIN = 0x8040201008040201ULL, ANTI = 0x0102040810204080ULL;
  const int d = (square & 7) - (square >> 3), a = (square & 7) + (square >> 3) - 7;
  const Bitboard main = d >= 0 ? MAIN >> (8 * d) : MAIN << (-8 * d);
  const Bitboard anti = a >= 0 ? ANTI << (8 * a) : ANTI >> (-8 * a);
  return main | anti;
}

template <int C>
int shelter(const EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const int k = ws.kingSquare[C];
  const int kf = fileOf(k);
  const int cf = kf < 1 ? 1 : kf > 6 ? 6 : kf;
  const Bitboard ownPawns = ws.pieces[C][PAWN], enemyPawns = ws.pieces[E][PAWN];
  int score = 0;
  for (int f = cf - 1; f <= cf + 1; ++f) {
    const int d = f < 7 - f ? f : 7 - f;
    const Bitboard file = FILE_A << f;
    const Bitboard own = ownPawns & file, enemy = enemyPawns & file;
    if (own) {
      const int p = C == WHITE ? lowestSquare(own) : highestSquare(own);
      score += shelterWeights[d][relativeRank(C, p)];
    } else {
      score += shelterWeights[d][0];
    }
    if (!enemy) {
      score -= stormWeights[0][d][0];
      continue;
    }
    const int q = C == WHITE ? lowestSquare(enemy) : highestSquare(enemy);
    const int r = relativeRank(C, q);
    const int blockSquare = C == WHITE ? q - 8 : q + 8;
    const int kind = !own ? 0 : (ownPawns & squareBit(blockSquare)) ? 1 : 2;
    score -= stormWeights[kind][d][r];
    if (d == 0 && (kf == 0 || kf == 7) && (r == 1 || r == 2) && r == relativeRank(C, k) + 1)
      score += CORNER_PAWN_SHIELD;
  }
  return score;
}

// Pawns p of `pawns` for which p + shift (a negative shift goes down) is a
// pawn of `pawns` inside target.
inline int chainCount(Bitboard pawns, Bitboard target, int shift) {
  const Bitboard heads = pawns & target;
  return popCount(pawns & (shift > 0 ? heads >> shift : heads << -shift));
}

inline int triangle(int n) { return n > 0 ? CHAIN_STEP * (n * (n + 1) / 2 - 1) : 0; }

// The king zone, widened on the first rank and on the edge files.
template <int C>
Bitboard widenedZone(const EvalWorkspace& ws) {
  const int k = ws.kingSquare[C];
  const int kf = fileOf(k);
  Bitboard zone = ws.kingZone[C];
  if (relativeRank(C, k) == 0) zone |= forward<C>(zone);
  if (kf == 7) zone |= zone >> 1;
  if (kf == 0) zone |= zone << 1;
  return zone;
}

// Squares of C defended at most once, or only by a queen.
template <int C>
Bitboard weakSquares(const EvalWorkspace& ws) {
  return (~(ws.attacksByType[C][PAWN] | ws.pieceAttacks[C]) | ws.attacksByType[C][QUEEN]) & ~ws.doubleAttacks[C];
}

// The enemy's attackers of the widened zone, their weights, and the zone
// squares, weak ones counted again, that they reach.
template <int C>
int zoneAttacks(const EvalWorkspace& ws, Bitboard widened, Bitboard weak) {
  constexpr int E = C ^ 1;
  const Bitboard zone = ws.kingZone[C];
  int attackers = popCount(widened & ws.attacksByType[E][PAWN]);
  int weights = 0;
  int t = DANGER_START;
  const PieceAttackList& list = ws.attackList[E];
  for (int i = 0; i < list.count; ++i) {
    const Bitboard a = list.entries[i].attacks;
    if (!(a & widened)) continue;
    const int type = list.entries[i].type;
    ++attackers;
    weights += attackerWeight[type];
    t += zoneAttackWeight[type] * popCount(a & zone) + WEAK_ZONE_SQUARE * popCount(a & zone & weak);
  }
  return attackers * weights + t;
}

// Checks the enemy can give from safe squares outside the zone. The king's
// rays are looked up only when some enemy slider reaches a safe square.
template <int C>
int safeChecks(const EvalWorkspace& ws, Bitboard weak) {
  constexpr int E = C ^ 1;
  const int k = ws.kingSquare[C];
  const Bitboard safe = weak & ~ws.kingZone[C];
  const Bitboard* enemyAttacks = ws.attacksByType[E];
  const Bitboard bishopTargets = enemyAttacks[BISHOP] & safe, rookTargets = enemyAttacks[ROOK] & safe;
  Bitboard queenTargets = enemyAttacks[QUEEN] & ~ws.attacksByType[C][QUEEN] & safe;
  int total = 0;
  if (knightAttacks[k] & enemyAttacks[KNIGHT] & safe) total += SAFE_KNIGHT_CHECK;
  if ((bishopTargets | queenTargets) & diagonalLines(k)) {
    const Bitboard diagonal = bishopAttacks(k, ws.all);
    if (diagonal & bishopTargets) total += SAFE_BISHOP_CHECK;
    if (diagonal & queenTargets) {
      total += SAFE_QUEEN_CHECK;
      queenTargets = 0;
    }
  }
  if ((rookTargets | queenTargets) & ((RANK_1 << (k & 56)) | (FILE_A << fileOf(k)))) {
    const Bitboard straight = rookAttacks(k, ws.all);
    if (straight & rookTargets) total += SAFE_ROOK_CHECK;
    if (straight & queenTargets) total += SAFE_QUEEN_CHECK;
  }
  return total;
}

// The wing squares the enemy's pieces attack, counted again where they are
// attacked twice and no pawn of C covers them.
template <int C>
int wingAttackCount(const EvalWorkspace& ws, Bitboard wing) {
  constexpr int E = C ^ 1;
  return popCount(wing & ws.pieceAttacks[E]) + popCount(wing & ws.doubleAttacks[E] & ~ws.attacksByType[C][PAWN]);
}

// C's knights and bishops, counted again for each of the near and the wide
// wing they do not reach.
template <int C>
int idleMinorDefenders(const EvalWorkspace& ws, Bitboard near, Bitboard wing) {
  const Bitboard knights = ws.attacksByType[C][KNIGHT], bishops = ws.attacksByType[C][BISHOP];
  return IDLE_MINOR_DEFENDER * ws.pieceCount[C][KNIGHT] * (!(knights & near) + !(knights & wing)) +
         IDLE_MINOR_DEFENDER * ws.pieceCount[C][BISHOP] * (!(bishops & near) + !(bishops & wing));
}

// Pawn chains pointing at a king on either wing: the enemy's, with a bishop
// behind them near the king, and C's own.
template <int C>
int pawnChains(const EvalWorkspace& ws, Bitboard near) {
  constexpr int E = C ^ 1;
  const int kf = fileOf(ws.kingSquare[C]);
  if (kf > 2 && kf < 5) return 0;
  const Bitboard ownPawns = ws.pieces[C][PAWN], enemyPawns = ws.pieces[E][PAWN];
  const bool queenside = kf <= 2;
  int n, m;
  if (C == WHITE) {
    n = queenside ? chainCount(enemyPawns, QUEENSIDE_CHAIN, 9) : chainCount(enemyPawns, KINGSIDE_CHAIN, 7);
    m = queenside ? chainCount(ownPawns, FILES_C_TO_E, -9) : chainCount(ownPawns, FILES_D_TO_F, -7);
  } else {
    n = queenside ? chainCount(enemyPawns, QUEENSIDE_CHAIN, -7) : chainCount(enemyPawns, KINGSIDE_CHAIN, -9);
    m = queenside ? chainCount(ownPawns, FILES_C_TO_E, 7) : chainCount(ownPawns, FILES_D_TO_F, 9);
  }
  int total = triangle(m);
  if (n > 0) total += triangle(n) + CHAIN_BISHOP * ((ws.attacksByType[E][BISHOP] & near) != 0);
  return total;
}

// The danger points of C's king: the terms above summed, with the pressure
// on the wing less the shelter's relief, and more without an enemy queen.
template <int C>
int danger(const EvalWorkspace& ws, int shelterValue) {
  constexpr int E = C ^ 1;
  const int kf = fileOf(ws.kingSquare[C]);
  const Bitboard weak = weakSquares<C>(ws);
  const Bitboard wing = wideWingMask[kf] & NEAR_RANKS_5[C];
  const Bitboard near = narrowWingMask[kf] & NEAR_RANKS_4[C];
  const int wingCount = wingAttackCount<C>(ws, wing);

  int total = zoneAttacks<C>(ws, widenedZone<C>(ws), weak) + safeChecks<C>(ws, weak);
  total += (WING_PRESSURE * wingCount - WING_SHELTER_RELIEF * shelterValue) / WING_DIVISOR;
  total += idleMinorDefenders<C>(ws, near, wing) + pawnChains<C>(ws, near);
  if (!ws.pieces[E][QUEEN]) total += NO_ENEMY_QUEEN;
  return dangerPoints(total, wingCount);
}

}  // namespace

int shelterScore(const EvalWorkspace& workspace, int colour) {
  return colour == WHITE ? shelter<WHITE>(workspace) : shelter<BLACK>(workspace);
}

int kingDanger(const EvalWorkspace& workspace, int colour, int shelterValue) {
  return colour == WHITE ? danger<WHITE>(workspace, shelterValue) : danger<BLACK>(workspace, shelterValue);
}

int kingSafety(const EvalWorkspace& workspace, int colour) {
  return kingSafetyWithShelter(workspace, colour, shelterScore(workspace, colour));
}

int kingSafetyWithShelter(const EvalWorkspace& workspace, int colour, int s) {
  const int rights = (workspace.castlingRights >> (2 * colour)) & 3;
  return s - kingDanger(workspace, colour, s) + castlingBonus[popCount(Bitboard(rights))];
}
