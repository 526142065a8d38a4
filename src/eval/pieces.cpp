/*
 * Scores where the knights, bishops, rooks and queens stand, how freely they and the king can
 * move, and which pawns and pieces are under threat. It works one colour at a time from bitboards
 * and attack maps already in the workspace, and writes only that colour's slots, so the two
 * colours can run in either order. The placement pass adds to the psqtScore it finds, so a second
 * run on one workspace would count those square values twice. The threat pass reads nothing that
 * the placement pass writes.
 */
#include "eval/pieces.h"

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/eval_masks.h"

namespace {

constexpr PackedScore BISHOP_PAWN_COLOUR = S(-5, -5), BISHOP_RAMMED_COLOUR = S(-4, -8);
constexpr PackedScore MINOR_BEHIND_PAWN = S(14, 0);
constexpr PackedScore KNIGHT_OUTPOST[2] = {S(32, 26), S(53, 37)};  // [defended by a pawn]
constexpr PackedScore KNIGHT_OUTPOST_REACH[2] = {S(9, 18), S(22, 32)};
constexpr PackedScore BISHOP_OUTPOST[2] = {S(25, 20), S(54, 33)};
constexpr PackedScore BISHOP_OUTPOST_REACH[2] = {S(7, 13), S(23, 19)};
constexpr PackedScore LONG_DIAGONAL = S(26, 0);
constexpr PackedScore ROOK_OPEN_FILE = S(37, 12), ROOK_HALF_OPEN_FILE = S(21, 1);
constexpr PackedScore ROOK_ON_PAWN_RANK = S(7, 11);

constexpr PackedScore LOOSE_PAWN = S(-3, -15), LOOSE_MINOR = S(-25, -41);
constexpr PackedScore ROOK_BY_MINOR = S(-74, -26), QUEEN_BY_MINOR = S(-69, -36), QUEEN_BY_ROOK = S(-78, -41);
constexpr PackedScore PIECE_BY_PAWN = S(-76, -32);
constexpr PackedScore UNDEFENDED_PAWN_AHEAD = S(-14, -4), UNDEFENDED_MINOR_AHEAD = S(-12, -5);

// Minor pieces directly behind a pawn count on these ranks: 2-4 for White, 5-7 for Black.
constexpr Bitboard MINOR_SHIELD_RANKS[2] = {0x00000000FFFFFF00ULL, 0x00FFFFFF00000000ULL};
constexpr Bitboard LONG_DIAGONALS = 0x8142241818244281ULL & ~CENTRE4;
constexpr Bitboard ENEMY_HALF[2] = {0xFFFFFFFF00000000ULL, 0x00000000FFFFFFFFULL};

// Two hits in CENTRE4 and three in CENTRE12 give 5 * 2 + 2 * 3 = 16 in the first value; the second
// stays 0.
inline PackedScore centreBonus(Bitboard moves) {
  return S(5 * popCount(moves & CENTRE4) + 2 * popCount(moves & CENTRE12), 0);
}

template <int C>
void pieceTerms(EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const Bitboard ownPawns = ws.pieces[C][PAWN];
  const Bitboard allPawns = ownPawns | ws.pieces[E][PAWN];
  const Bitboard ownPawnAttacks = ws.attacksByType[C][PAWN];
  const Bitboard enemySpan = ws.pawnAttackSpan[E];
  const Bitboard outposts = outpostSquares[C];
  PackedScore pieces = PACKED_ORIGIN, mobility = PACKED_ORIGIN, squares = ws.psqtScore[C];

  // Drops the squares enemy pawns attack, own pawns with a piece directly ahead, the own king's
  // square, and squares the enemy attacks twice but this side does not attack twice. Other own
  // pieces stay in, so defending one counts as mobility.
  const Bitboard area = ~(ws.attacksByType[E][PAWN] | (ownPawns & backward<C>(ws.all)) | squareBit(ws.kingSquare[C]) |
                          (ws.doubleAttacks[E] & ~ws.doubleAttacks[C]));
  ws.mobilityArea[C] = area;

  // Bishops and the pawns on their square colour.
  const Bitboard bishops = ws.pieces[C][BISHOP];
  // The test is for presence, not number: two bishops on one square colour charge the pawns once.
  // Five own pawns on light squares, two of them rammed, cost 5 * (-5, -5) + 2 * (-4, -8) = (-33,
  // -41).
  if (bishops & LIGHT_SQUARES)
    pieces += popCount(ownPawns & LIGHT_SQUARES) * BISHOP_PAWN_COLOUR +
              popCount(ws.rammedPawns[C] & LIGHT_SQUARES) * BISHOP_RAMMED_COLOUR;
  if (bishops & DARK_SQUARES)
    pieces += popCount(ownPawns & DARK_SQUARES) * BISHOP_PAWN_COLOUR +
              popCount(ws.rammedPawns[C] & DARK_SQUARES) * BISHOP_RAMMED_COLOUR;

  pieces +=
      popCount((ws.pieces[C][KNIGHT] | bishops) & backward<C>(ownPawns) & MINOR_SHIELD_RANKS[C]) * MINOR_BEHIND_PAWN;

  // One pointer runs through four consecutive segments, so the loops below must keep the order
  // knights, bishops, rooks, queens. With two knights, one bishop, two rooks and a queen the
  // bounds are 2, 3, 5 and 6.
  const PieceAttackList& list = ws.attackList[C];
  const AttackEntry* entry = list.entries;
  const AttackEntry* const knightsEnd = entry + list.knightsEnd;
  const AttackEntry* const bishopsEnd = entry + list.bishopsEnd;
  const AttackEntry* const rooksEnd = entry + list.rooksEnd;
  const AttackEntry* const end = entry + list.count;

  for (; entry < knightsEnd; ++entry) {
    const int s = entry->square;
    squares += psqt[C][KNIGHT][s];
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_KNIGHT][popCount(moves)] + centreBonus(moves);
    // A knight already on an outpost gets no reach bonus. Otherwise reach pays once, however many
    // outposts are in view, and one target defended by a pawn is enough for the higher value.
    if ((outposts & ~enemySpan) & squareBit(s)) {
      pieces += KNIGHT_OUTPOST[(ownPawnAttacks & squareBit(s)) != 0];
    } else if (const Bitboard reach = entry->attacks & outposts & ~ws.occupancy[C] & ~enemySpan) {
      pieces += KNIGHT_OUTPOST_REACH[(ownPawnAttacks & reach) != 0];
    }
  }

  for (; entry < bishopsEnd; ++entry) {
    const int s = entry->square;
    squares += psqt[C][BISHOP][s];
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_BISHOP][popCount(moves)] + centreBonus(moves);
    if ((outposts & ~enemySpan) & squareBit(s)) {
      pieces += BISHOP_OUTPOST[(ownPawnAttacks & squareBit(s)) != 0];
    } else if (const Bitboard reach = entry->attacks & outposts & ~ws.occupancy[C] & ~enemySpan) {
      pieces += BISHOP_OUTPOST_REACH[(ownPawnAttacks & reach) != 0];
    }
    // Two centre squares in view are only possible from the long diagonals.
    if ((LONG_DIAGONALS & squareBit(s)) && moreThanOne(bishopAttacks(s, allPawns) & CENTRE4)) pieces += LONG_DIAGONAL;
  }

  for (; entry < rooksEnd; ++entry) {
    const int s = entry->square;
    squares += psqt[C][ROOK][s];
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_ROOK][popCount(moves)] + centreBonus(moves);
    const Bitboard file = FILE_A << fileOf(s);
    // The open file is tested first: it has no own pawn either, so it would also pass the
    // half-open test and earn the lower bonus.
    if (ws.pawnlessFiles & squareBit(s))
      pieces += ROOK_OPEN_FILE;
    else if (!(ownPawns & file))
      pieces += ROOK_HALF_OPEN_FILE;
    if (relativeRank(C, s) >= 4)
      pieces += popCount(ws.pieces[E][PAWN] & (RANK_1 << (8 * rankOf(s)))) * ROOK_ON_PAWN_RANK;
  }

  // The area already leaves out squares attacked by enemy pawns; for a queen, those covered by the
  // other lesser pieces do not count either.
  const Bitboard minorOrRookAttacks =
      ws.attacksByType[E][KNIGHT] | ws.attacksByType[E][BISHOP] | ws.attacksByType[E][ROOK];
  for (; entry < end; ++entry) {
    squares += psqt[C][QUEEN][entry->square];
    mobility += mobilityBonus[MOBILITY_QUEEN][popCount(entry->attacks & ~minorOrRookAttacks & area)];
  }

  mobility += mobilityBonus[MOBILITY_KING][popCount(ws.kingZone[C] & ~ws.pieceAttacks[E] & area)];

  ws.piecesScore[C] = pieces;
  ws.mobilityScore[C] = mobility;
  ws.psqtScore[C] = squares;
}

template <int C>
void threatTerms(EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const Bitboard* own = ws.pieces[C];
  const Bitboard* enemyAttacks = ws.attacksByType[E];
  const Bitboard ownPawnAttacks = ws.attacksByType[C][PAWN];
  const Bitboard minors = own[KNIGHT] | own[BISHOP];
  // A piece that no own pawn defends is loose unless this side covers it twice and the enemy does
  // not. One defending piece is therefore not enough, nor are two against two attackers.
  const Bitboard loose = ~ownPawnAttacks & (~ws.doubleAttacks[C] | ws.doubleAttacks[E]);
  const Bitboard looseAttacked = loose & ws.pieceAttacks[E];
  const Bitboard byMinors = enemyAttacks[KNIGHT] | enemyAttacks[BISHOP];
  const Bitboard undefendedAhead = ENEMY_HALF[C] & ~(ownPawnAttacks | ws.pieceAttacks[C]);

  PackedScore score = PACKED_ORIGIN;
  score += popCount(own[PAWN] & looseAttacked) * LOOSE_PAWN;
  score += popCount(minors & looseAttacked) * LOOSE_MINOR;
  // These terms add up: a queen attacked by a knight and a rook costs (-69, -36) + (-78, -41) =
  // (-147, -77). The counts are of victims, not attackers, so a second minor on the same queen
  // adds nothing.
  score += popCount(own[ROOK] & byMinors) * ROOK_BY_MINOR;
  score += popCount(own[QUEEN] & byMinors) * QUEEN_BY_MINOR;
  score += popCount(own[QUEEN] & enemyAttacks[ROOK]) * QUEEN_BY_ROOK;
  score += popCount((minors | own[ROOK] | own[QUEEN]) & enemyAttacks[PAWN]) * PIECE_BY_PAWN;
  score += popCount(own[PAWN] & undefendedAhead) * UNDEFENDED_PAWN_AHEAD;
  score += popCount(minors & undefendedAhead) * UNDEFENDED_MINOR_AHEAD;
  ws.threatsScore[C] = score;
}

}  // namespace

void evaluatePieces(EvalWorkspace& workspace) {
  pieceTerms<WHITE>(workspace);
  pieceTerms<BLACK>(workspace);
}

void evaluateThreats(EvalWorkspace& workspace) {
  threatTerms<WHITE>(workspace);
  threatTerms<BLACK>(workspace);
}
