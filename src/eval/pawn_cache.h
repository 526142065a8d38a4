// What the evaluation takes from the pawns alone, and a per-thread cache of
// it keyed by the two pawn sets. Pawn structures change far less often than
// positions, so most evaluations find their entry.
#pragma once

#include <cstdint>

#include "board/bitops.h"
#include "eval/evaluate.h"

constexpr int NO_SHELTER_KING = 64;

struct PawnEntry {
  Bitboard pawns[2];  // the key, stored whole: a match is never a collision
  Bitboard passed[2];
  Bitboard attackSpan[2];  // the squares the pawns may ever attack as they advance
  // Space: the squares in front of the enemy's pawns, which count only where
  // they are safe, and the weighted count of those behind the own pawns.
  Bitboard spaceAhead[2];
  int16_t spaceBehind[2];
  PackedScore structure[2];   // from PACKED_ORIGIN: every pawn term but the passed pawns' and the open-file ones
  PackedScore squareSums[2];  // the pawns' square values, from PACKED_ORIGIN
  // Isolated and backward pawns on files without an enemy pawn: they cost
  // more only while the enemy has a rook or a queen.
  uint8_t openIsolated[2], openBackward[2];
  uint8_t openFiles;  // files without a pawn
  // Over all pawns of both colours, the sum of their file distances to each
  // file and of their rank distances to each rank: with a king's file and
  // rank, the sum of the pawns' Manhattan distances to that king.
  uint8_t fileDistanceSum[8], rankDistanceSum[8];
  // The shelter also reads the king: it is kept for the king square it was
  // computed for (NO_SHELTER_KING when none).
  uint8_t shelterKing[2];
  int16_t shelter[2];
};

// The entry for the pawns of the workspace, computed whole (the shelter left
// to pawnShelter).
void computePawnEntry(PawnEntry& entry, const EvalWorkspace& workspace);

// The shelter of colour's king, from the entry when it was computed for the
// same king square.
int pawnShelter(PawnEntry& entry, const EvalWorkspace& workspace, int colour);

inline int pawnDistanceSum(const PawnEntry& entry, int king) {
  return entry.fileDistanceSum[king & 7] + entry.rankDistanceSum[king >> 3];
}

constexpr int PAWN_CACHE_BITS = 11;

struct PawnCache {
  PawnEntry entries[1 << PAWN_CACHE_BITS];
};

void clearPawnCache(PawnCache& cache);

// The cache slot of a pair of pawn sets.
inline uint32_t pawnIndex(Bitboard white, Bitboard black) {
  const uint64_t h = white * 0x9E3779B97F4A7C15ULL ^ black * 0xC2B2AE3D27D4EB4FULL;
  return uint32_t(h >> (64 - PAWN_CACHE_BITS));
}

// Starts loading the entry for these pawns, all the lines it spans.
inline void prefetchPawnEntry(const PawnCache& cache, Bitboard white, Bitboard black) {
  prefetchObject<sizeof(PawnEntry)>(&cache.entries[pawnIndex(white, black)]);
}

// The cached entry for the workspace's pawns, computed on a miss.
PawnEntry& probePawnCache(PawnCache& cache, const EvalWorkspace& workspace);
