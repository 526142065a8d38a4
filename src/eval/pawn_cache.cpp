#include "eval/pawn_cache.h"

#include "board/bitops.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval/space.h"

namespace {

// No position has a pawn on every square, so a cleared entry matches nothing.
constexpr Bitboard NO_PAWNS_KEY = ~Bitboard(0);

}  // namespace

void computePawnEntry(PawnEntry& entry, const EvalWorkspace& ws) {
  for (int c = 0; c < 2; ++c) {
    entry.pawns[c] = ws.pieces[c][PAWN];
    entry.squareSums[c] = PACKED_ORIGIN + pieceSquareSum(c, PAWN, ws.pieces[c][PAWN]);
    entry.shelterKing[c] = NO_SHELTER_KING;
    entry.shelter[c] = 0;
  }
  pawnStructure(entry);
  spaceFromPawns(entry);
  // The sum at line k + 1 is the sum at k, plus one for each pawn at or
  // below k, less one for each above it.
  const Bitboard all = ws.pieces[WHITE][PAWN] | ws.pieces[BLACK][PAWN];
  const int total = popCount(all);
  int fileSum = 0, rankSum = 0, fileCount[8], rankCount[8];
  for (int i = 0; i < 8; ++i) {
    fileCount[i] = popCount(all & (FILE_A << i));
    rankCount[i] = popCount(all & (RANK_1 << (8 * i)));
    fileSum += i * fileCount[i];
    rankSum += i * rankCount[i];
  }
  for (int k = 0, filesUpTo = 0, ranksUpTo = 0; k < 8; ++k) {
    entry.fileDistanceSum[k] = uint8_t(fileSum);
    entry.rankDistanceSum[k] = uint8_t(rankSum);
    filesUpTo += fileCount[k];
    ranksUpTo += rankCount[k];
    fileSum += 2 * filesUpTo - total;
    rankSum += 2 * ranksUpTo - total;
  }
}

int pawnShelter(PawnEntry& entry, const EvalWorkspace& ws, int colour) {
  if (entry.shelterKing[colour] != ws.kingSquare[colour]) {
    entry.shelter[colour] = int16_t(shelterScore(ws, colour));
    entry.shelterKing[colour] = uint8_t(ws.kingSquare[colour]);
  }
  return entry.shelter[colour];
}

void clearPawnCache(PawnCache& cache) {
  for (PawnEntry& entry : cache.entries) entry.pawns[WHITE] = entry.pawns[BLACK] = NO_PAWNS_KEY;
}

PawnEntry& probePawnCache(PawnCache& cache, const EvalWorkspace& ws) {
  const Bitboard white = ws.pieces[WHITE][PAWN], black = ws.pieces[BLACK][PAWN];
  PawnEntry& entry = cache.entries[pawnIndex(white, black)];
  if (entry.pawns[WHITE] != white || entry.pawns[BLACK] != black) computePawnEntry(entry, ws);
  return entry;
}
