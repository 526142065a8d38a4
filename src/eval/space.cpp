#include "eval/space.h"

#include "board/bitops.h"
#include "eval/eval_masks.h"

namespace {

template <int C>
void spaceSquares(PawnEntry& entry) {
  constexpr int E = C ^ 1;
  const Bitboard own = entry.pawns[C], enemy = entry.pawns[E];
  const Bitboard excluded = own | enemy | pawnAttackSet<E>(enemy);
  // One to four ranks behind the own pawns and in front of the enemy's.
  Bitboard behind = backward<C>(own), ahead = backward<C>(enemy);
  behind |= backward<C>(behind);
  ahead |= backward<C>(ahead);
  behind |= C == WHITE ? behind >> 16 : behind << 16;
  ahead |= C == WHITE ? ahead >> 16 : ahead << 16;
  behind &= ~excluded;
  entry.spaceBehind[C] = int16_t(SPACE_BEHIND_CENTRE * popCount(behind & CENTRE_FILES) +
                                 SPACE_BEHIND_FLANK * popCount(behind & FLANK_FILES));
  entry.spaceAhead[C] = ahead & ~excluded & ~behind;
}

// Space for colour C; counted in plain MG and EG amounts.
template <int C>
void space(const EvalWorkspace& ws, const PawnEntry& entry, int& mg, int& eg) {
  constexpr int E = C ^ 1;
  const int w = popCount(ws.occupancy[C]) - entry.openFiles;
  if (w <= 0) return;
  // Squares in front of the enemy's pawns count only where the enemy's pieces
  // do not attack them, or the own pieces do too.
  const Bitboard ahead = entry.spaceAhead[C] & (~ws.pieceAttacks[E] | ws.pieceAttacks[C]);
  const int count = entry.spaceBehind[C] + SPACE_AHEAD_CENTRE * popCount(ahead & CENTRE_FILES) +
                    SPACE_AHEAD_FLANK * popCount(ahead & FLANK_FILES);
  const int sign = C == WHITE ? 1 : -1;
  mg += sign * (count * w * w / SPACE_MG_DIVISOR);
  eg += sign * (count * w * w / SPACE_EG_DIVISOR);
}

}  // namespace

void spaceFromPawns(PawnEntry& entry) {
  entry.openFiles = uint8_t(popCount(~fileFill(entry.pawns[WHITE] | entry.pawns[BLACK]) & RANK_1));
  spaceSquares<WHITE>(entry);
  spaceSquares<BLACK>(entry);
}

void addSpace(const EvalWorkspace& ws, const PawnEntry& entry, int& mg, int& eg) {
  space<WHITE>(ws, entry, mg, eg);
  space<BLACK>(ws, entry, mg, eg);
}
