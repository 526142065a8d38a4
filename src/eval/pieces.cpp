/*
 * Scores how each side's pieces are placed and how many useful squares they reach. One pass per
 * colour builds the mobility area, adds bishop and pawn-shield terms straight from bitboards, then
 * walks that colour's attack list. A pass reads attack maps of both colours but writes only its
 * own colour's fields, so neither pass depends on the other.
 */
#include "eval/pieces.h"

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/eval_masks.h"

namespace {

// Minor pieces directly behind a pawn count on these ranks: 2-4 for White, 5-7 for Black.
constexpr Bitboard MINOR_SHIELD_RANKS[2] = {0x00000000FFFFFF00ULL, 0x00FFFFFF00000000ULL};
constexpr Bitboard LONG_DIAGONALS = 0x8142241818244281ULL & ~CENTRE4;

// A knight or bishop on an outpost (a square no enemy pawn can attack), or
// able to reach one, more when a pawn defends it.
template <int KIND>
PackedScore outpostBonus(const EvalWorkspace& ws, int C, int square, Bitboard attacks, Bitboard outposts) {
  const Bitboard ownPawnAttacks = ws.attacksByType[C][PAWN];
  if (outposts & squareBit(square)) return OUTPOST_BONUS[KIND][(ownPawnAttacks & squareBit(square)) != 0];
  // Squares of own pieces are dropped, as the piece cannot move there. One pawn-guarded square
  // within reach is enough for the defended entry.
  if (const Bitboard reach = attacks & outposts & ~ws.occupancy[C])
    return OUTPOST_REACH_BONUS[KIND][(ownPawnAttacks & reach) != 0];
  return 0;
}

inline PackedScore centreBonus(Bitboard moves) {
  return S(CENTRE4_MOVE * popCount(moves & CENTRE4) + CENTRE12_MOVE * popCount(moves & CENTRE12), 0);
}

template <int C>
void pieceTerms(EvalWorkspace& ws) {
  constexpr int E = C ^ 1;
  const Bitboard ownPawns = ws.pieces[C][PAWN];
  const Bitboard allPawns = ownPawns | ws.pieces[E][PAWN];
  const Bitboard outposts = outpostSquares[C] & ~ws.pawnAttackSpan[E];
  PackedScore pieces = PACKED_ORIGIN, mobility = PACKED_ORIGIN;

  // Leaves out squares hit by enemy pawns, squares the enemy covers twice and this side does not,
  // the own king, and own pawns with anything directly in front: a white pawn on e4 facing a piece
  // on e5 removes e4.
  const Bitboard area = ~(ws.attacksByType[E][PAWN] | (ownPawns & backward<C>(ws.all)) | squareBit(ws.kingSquare[C]) |
                          (ws.doubleAttacks[E] & ~ws.doubleAttacks[C]));
  ws.mobilityArea[C] = area;

  // Bishops and the pawns on their square colour.
  const Bitboard bishops = ws.pieces[C][BISHOP];
  // Counted once per square colour, however many bishops stand on it; bishops on both colours make
  // every own pawn count.
  if (bishops & LIGHT_SQUARES)
    pieces += popCount(ownPawns & LIGHT_SQUARES) * BISHOP_PAWN_COLOUR +
              popCount(ws.rammedPawns[C] & LIGHT_SQUARES) * BISHOP_RAMMED_COLOUR;
  if (bishops & DARK_SQUARES)
    pieces += popCount(ownPawns & DARK_SQUARES) * BISHOP_PAWN_COLOUR +
              popCount(ws.rammedPawns[C] & DARK_SQUARES) * BISHOP_RAMMED_COLOUR;

  pieces +=
      popCount((ws.pieces[C][KNIGHT] | bishops) & backward<C>(ownPawns) & MINOR_SHIELD_RANKS[C]) * MINOR_BEHIND_PAWN;

  // The ends are offsets from the list's start, not group sizes: two knights and one bishop give
  // knightsEnd 2 and bishopsEnd 3. One pointer runs through all four loops, so their order must
  // match the list's.
  const PieceAttackList& list = ws.attackList[C];
  const AttackEntry* entry = list.entries;
  const AttackEntry* const knightsEnd = entry + list.knightsEnd;
  const AttackEntry* const bishopsEnd = entry + list.bishopsEnd;
  const AttackEntry* const rooksEnd = entry + list.rooksEnd;
  const AttackEntry* const end = entry + list.count;

  for (; entry < knightsEnd; ++entry) {
    const int s = entry->square;
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_KNIGHT][popCount(moves)] + centreBonus(moves);
    pieces += outpostBonus<OUTPOST_KNIGHT>(ws, C, s, entry->attacks, outposts);
  }

  for (; entry < bishopsEnd; ++entry) {
    const int s = entry->square;
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_BISHOP][popCount(moves)] + centreBonus(moves);
    pieces += outpostBonus<OUTPOST_BISHOP>(ws, C, s, entry->attacks, outposts);
    // Two centre squares in view are only possible from the long diagonals.
    if ((LONG_DIAGONALS & squareBit(s)) && moreThanOne(bishopAttacks(s, allPawns) & CENTRE4)) pieces += LONG_DIAGONAL;
  }

  for (; entry < rooksEnd; ++entry) {
    const int s = entry->square;
    const Bitboard moves = entry->attacks & area;
    mobility += mobilityBonus[MOBILITY_ROOK][popCount(moves)] + centreBonus(moves);
    const Bitboard file = FILE_A << fileOf(s);
    if (ws.pawnlessFiles & squareBit(s))
      pieces += ROOK_OPEN_FILE;
    else if (!(ownPawns & file))
      pieces += ROOK_HALF_OPEN_FILE;
    // Ranks count from 0 in the shift. Pieces standing between the rook and a pawn are not
    // considered.
    if (relativeRank(C, s) >= 4)
      pieces += popCount(ws.pieces[E][PAWN] & (RANK_1 << (8 * rankOf(s)))) * ROOK_ON_PAWN_RANK;
  }

  // Queens count only squares beyond the reach of enemy minors and rooks; area has already removed
  // those hit by pawns.
  const Bitboard minorOrRookAttacks =
      ws.attacksByType[E][KNIGHT] | ws.attacksByType[E][BISHOP] | ws.attacksByType[E][ROOK];
  for (; entry < end; ++entry) {
    mobility += mobilityBonus[MOBILITY_QUEEN][popCount(entry->attacks & ~minorOrRookAttacks & area)];
  }

  mobility += mobilityBonus[MOBILITY_KING][popCount(ws.kingZone[C] & ~ws.pieceAttacks[E] & area)];

  ws.piecesScore[C] = pieces;
  ws.mobilityScore[C] = mobility;
}

}  // namespace

void evaluatePieces(EvalWorkspace& workspace) {
  pieceTerms<WHITE>(workspace);
  pieceTerms<BLACK>(workspace);
}
