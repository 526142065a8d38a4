#include "eval/pawns.h"

#include "board/attacks.h"
#include "board/bitops.h"
#include "eval/eval_masks.h"

namespace {

// Passed pawns of colour C.
template <int C>
Bitboard passedPawns(Bitboard own, Bitboard enemy, Bitboard enemyAttacks) {
  // Pawns stand on ranks 2 to 7, so a fill over the whole board marks the
  // same pawns as one reaching four ranks back.
  const Bitboard x = backward<C>(enemy) | enemyAttacks | backward<C>(own);
  return own & ~fillBackward<C>(x);
}

template <int C>
PackedScore passedPawnTerms(const EvalWorkspace& ws, Bitboard passed) {
  constexpr int E = C ^ 1;
  PackedScore score = 0;
  while (passed) {
    const int p = popLowest(passed);
    const int rr = relativeRank(C, p);
    score += passedRankBonus[rr] + passedFileBonus[fileOf(p)];
    const int w = (rr - 1) * (rr - 2) / 2;
    if (w == 0) continue;
    const int block = C == WHITE ? p + 8 : p - 8;
    const Bitboard blockBit = squareBit(block);
    if (!(ws.occupancy[E] & blockBit)) {
      const Bitboard span = fileAhead<C>(p);
      Bitboard defended = ws.attacksByType[C][PAWN] | ws.pieceAttacks[C];
      Bitboard unsafe = ws.pieceAttacks[E] | ws.occupancy[E];
      // Only the first piece behind the pawn on its file matters: a rook or
      // queen there supports the pawn's path or attacks it.
      if (const Bitboard behind = ws.all & fileBehind<C>(p)) {
        const Bitboard first = squareBit(C == WHITE ? highestSquare(behind) : lowestSquare(behind));
        if (first & (ws.pieces[C][ROOK] | ws.pieces[C][QUEEN]))
          defended |= span;
        else if (first & (ws.pieces[E][ROOK] | ws.pieces[E][QUEEN]))
          unsafe |= span;
      }
      if (!(span & unsafe))
        score += w * PATH_FREE;
      else if (!(blockBit & unsafe))
        score += w * BLOCK_FREE;
      if (!(span & ~defended))
        score += w * PATH_DEFENDED;
      else if (blockBit & defended)
        score += w * BLOCK_DEFENDED;
    }
    score += w * cappedDistance[block][ws.kingSquare[E]] * ENEMY_KING_DISTANCE;
    score -= w * cappedDistance[block][ws.kingSquare[C]] * OWN_KING_DISTANCE;
  }
  return score;
}

// Sum of table[relative rank] over the pawns of set, twice for those in doubled.
template <int C>
PackedScore rankBonuses(Bitboard set, Bitboard doubled, const PackedScore* table) {
  PackedScore score = 0;
  while (set) {
    const int p = popLowest(set);
    score += (1 + int((doubled >> p) & 1)) * table[relativeRank(C, p)];
  }
  return score;
}

// The terms of colour C that read nothing but the pawns.
template <int C>
void structureTerms(PawnEntry& entry) {
  constexpr int E = C ^ 1;
  const Bitboard own = entry.pawns[C], enemy = entry.pawns[E];
  const Bitboard ownAttacks = pawnAttackSet<C>(own), enemyAttacks = pawnAttackSet<E>(enemy);
  const Bitboard enemyFiles = fileFill(enemy);
  PackedScore score = PACKED_ORIGIN;

  entry.passed[C] = passedPawns<C>(own, enemy, enemyAttacks);

  score += popCount(own & forward<C>(own)) * DOUBLED;

  const Bitboard isolated = own & ~adjacentFiles(fileFill(own));
  score += popCount(isolated) * ISOLATED;
  entry.openIsolated[C] = uint8_t(popCount(isolated & ~enemyFiles));

  // Backward: behind a square that an enemy pawn controls and no own pawn
  // can ever contest.
  const Bitboard fill = fillBackward<C>(enemyAttacks & ~entry.attackSpan[C]);
  const Bitboard backwardPawns = own & fill & ~enemyAttacks & ~isolated;
  score += popCount(backwardPawns) * BACKWARD;
  entry.openBackward[C] = uint8_t(popCount(backwardPawns & ~enemyFiles));

  score += popCount(own & ~ownAttacks & ~isolated & ~backwardPawns) * UNSUPPORTED;

  // Side by side and defended pawns; worth twice as much on a file without
  // an enemy pawn.
  const Bitboard phalanx = own & adjacentFiles(own);
  const Bitboard supported = own & ownAttacks;
  score += rankBonuses<C>(phalanx, ~enemyFiles, phalanxBonus);
  score += rankBonuses<C>(supported, ~enemyFiles, supportedBonus);

  entry.structure[C] = score;
}

// The passed pawns' terms and the open-file penalties, which also read the pieces.
template <int C>
void pawnTerms(EvalWorkspace& ws, const PawnEntry& entry) {
  constexpr int E = C ^ 1;
  PackedScore score = entry.structure[C] + passedPawnTerms<C>(ws, entry.passed[C]);
  if (ws.pieces[E][ROOK] | ws.pieces[E][QUEEN])
    score += entry.openIsolated[C] * ISOLATED_OPEN + entry.openBackward[C] * BACKWARD_OPEN;
  ws.pawnsScore[C] = score;
}

}  // namespace

void pawnStructure(PawnEntry& entry) {
  const Bitboard whiteFront = fillUp(entry.pawns[WHITE] << 8), blackFront = fillDown(entry.pawns[BLACK] >> 8);
  entry.attackSpan[WHITE] = ((whiteFront >> 1) & NOT_FILE_H) | ((whiteFront << 1) & NOT_FILE_A);
  entry.attackSpan[BLACK] = ((blackFront >> 1) & NOT_FILE_H) | ((blackFront << 1) & NOT_FILE_A);
  structureTerms<WHITE>(entry);
  structureTerms<BLACK>(entry);
}

void evaluatePawns(EvalWorkspace& workspace, const PawnEntry& entry) {
  pawnTerms<WHITE>(workspace, entry);
  pawnTerms<BLACK>(workspace, entry);
}
