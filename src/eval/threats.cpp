/*
 * Scores each colour's own pawns and pieces that are under attack or stand unprotected far
 * forward, using bitboard intersections of the attack maps. The terms are independent and add up,
 * so a queen hit by both a minor and a rook collects two.
 */
#include "eval/threats.h"

#include "board/bitops.h"

namespace {

// The enemy's half of the board, seen from each colour.
constexpr Bitboard ENEMY_HALF[2] = {0xFFFFFFFF00000000ULL, 0x00000000FFFFFFFFULL};

template <int C>
void threatTerms(EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const Bitboard* own = ws.pieces[C];
  const Bitboard* enemyAttacks = ws.attacksByType[E];
  const Bitboard ownPawnAttacks = ws.attacksByType[C][PAWN];
  const Bitboard minors = own[KNIGHT] | own[BISHOP];
  // No pawn guards the square, and either own cover is less than double or the enemy's is double
  // too. A knight guarded by two pieces is loose only once the enemy attacks it twice.
  const Bitboard loose = ~ownPawnAttacks & (~ws.doubleAttacks[C] | ws.doubleAttacks[E]);
  const Bitboard looseAttacked = loose & ws.pieceAttacks[E];
  const Bitboard byMinors = enemyAttacks[KNIGHT] | enemyAttacks[BISHOP];
  // No enemy attack is required here.
  const Bitboard undefendedAhead = ENEMY_HALF[C] & ~(ownPawnAttacks | ws.pieceAttacks[C]);

  PackedScore score = PACKED_ORIGIN;
  score += popCount(own[PAWN] & looseAttacked) * LOOSE_PAWN;
  score += popCount(minors & looseAttacked) * LOOSE_MINOR;
  score += popCount(own[ROOK] & byMinors) * ROOK_BY_MINOR;
  score += popCount(own[QUEEN] & byMinors) * QUEEN_BY_MINOR;
  score += popCount(own[QUEEN] & enemyAttacks[ROOK]) * QUEEN_BY_ROOK;
  score += popCount((minors | own[ROOK] | own[QUEEN]) & enemyAttacks[PAWN]) * PIECE_BY_PAWN;
  score += popCount(own[PAWN] & undefendedAhead) * UNDEFENDED_PAWN_AHEAD;
  score += popCount(minors & undefendedAhead) * UNDEFENDED_MINOR_AHEAD;
  ws.threatsScore[C] = score;
}

}  // namespace

void evaluateThreats(EvalWorkspace& workspace) {
  threatTerms<WHITE>(workspace);
  threatTerms<BLACK>(workspace);
}
