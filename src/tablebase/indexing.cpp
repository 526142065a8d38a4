/*
 * Turns the squares of a position into its number within a table section, as a mixed-radix sum:
 * each group of pieces adds its own index times the product of the sizes of the groups placed
 * before it. The group functions fill norm, the factor functions turn norm into factor, and the
 * index functions read both, so they run in that order. initTablebaseIndexing comes first, because
 * the later steps read its tables.
 */
#include "tablebase/indexing.h"

#include <algorithm>

uint64_t binomial[5][64];
uint64_t leadingPawnIndex[5][24];
uint64_t leadingPawnFactor[5][4];

namespace {

bool indexingBuilt = false;

uint64_t exactChoose(int n, int k) {
  if (k < 0 || k > n) return 0;
  uint64_t r = 1;
  // Multiplying before dividing keeps each division exact: after step i, r is choose(n - k + i,
  // i).
  for (int i = 1; i <= k; ++i) r = r * uint64_t(n - k + i) / uint64_t(i);
  return r;
}

// choose(n, k) for 1 <= k <= 5 and 0 <= n < 64.
inline uint64_t choose(int n, int k) { return binomial[k - 1][n]; }

// Index of one group of identical pieces starting at position start: sorted,
// each square counted without the earlier pieces' squares below it (and, for
// pawns, without the first rank).
inline uint64_t groupIndex(int* p, int start, int size, int squareOffset) {
  std::sort(p + start, p + start + size);
  uint64_t s = 0;
  for (int j = 0; j < size; ++j) {
    int below = 0;
    for (int i = 0; i < start; ++i) below += p[i] < p[start + j];
    // Squares 3 and 10 give 3 + 45 = 48; with an earlier piece on square 5, the 10 counts as 9 and
    // the sum is 3 + 36 = 39.
    s += binomial[j][p[start + j] - below - squareOffset];
  }
  return s;
}

inline void groupRuns(TableSection& section, int side, int from, int pieceCount) {
  const uint8_t* pieces = section.pieces[side];
  uint8_t* norm = section.norm[side];
  for (int i = from; i < pieceCount;) {
    int j = i;
    while (j < pieceCount && pieces[j] == pieces[i]) ++j;
    // Only the first index of a run gets its length; the others keep the zero of the caller's
    // fill.
    norm[i] = static_cast<uint8_t>(j - i);
    i = j;
  }
}

}  // namespace

void initTablebaseIndexing() {
  if (indexingBuilt) return;
  for (int k = 0; k < 5; ++k)
    for (int n = 0; n < 64; ++n) binomial[k][n] = exactChoose(n, k + 1);
  for (int i = 0; i < 5; ++i)
    for (int g = 0; g < 4; ++g) {
      uint64_t sum = 0;
      for (int k = 0; k < 6; ++k) {
        // Counts the arrangements whose leading pawn stands lower on this file. For two pawns on
        // file a the entries begin 0, 47, 92, as a2 leaves the other pawn 47 squares and a3 leaves
        // 45.
        leadingPawnIndex[i][6 * g + k] = sum;
        sum += i == 0 ? 1 : exactChoose(leadingPawnOrder[(k + 1) * 8 + g], i);
      }
      leadingPawnFactor[i][g] = sum;
    }
  indexingBuilt = true;
}

void pieceTableGroups(TableSection& section, int side, int pieceCount, int encodingKind) {
  std::fill(section.norm[side], section.norm[side] + TB_MAX_PIECES, 0);
  section.norm[side][0] = encodingKind != 0 ? 2 : 3;
  groupRuns(section, side, section.norm[side][0], pieceCount);
}

void pawnTableGroups(TableSection& section, int side, int pieceCount, int leadingPawns, int otherPawns) {
  std::fill(section.norm[side], section.norm[side] + TB_MAX_PIECES, 0);
  section.norm[side][0] = static_cast<uint8_t>(leadingPawns);
  if (otherPawns) section.norm[side][leadingPawns] = static_cast<uint8_t>(otherPawns);
  groupRuns(section, side, leadingPawns + otherPawns, pieceCount);
}

namespace {

// Gives the group of identical pieces that starts at norm[i] the factor f and
// the choices of its squares among the free ones; false when no group is left.
inline bool placeNextGroup(const uint8_t* norm, uint64_t* factor, int pieceCount, int& i, int& free, uint64_t& f) {
  // A zero length would never advance i, and the caller's loop would not end.
  if (i >= pieceCount || norm[i] == 0) return false;
  factor[i] = f;
  f *= choose(free, norm[i]);
  free -= norm[i];
  i += norm[i];
  return true;
}

}  // namespace

uint64_t pieceTableFactors(TableSection& section, int side, int pieceCount, int order, int encodingKind) {
  const uint8_t* norm = section.norm[side];
  uint64_t* factor = section.factor[side];
  int free = 64 - norm[0];
  uint64_t f = 1;
  bool leadingPlaced = false;
  // The leading group is placed at turn order, possibly last, hence the second condition. With
  // norm {2, 0, 1, 1}, order 1 and kind 2, factor[2] is 1, factor[0] is 62 and factor[3] is 62 *
  // 462 = 28644.
  for (int k = 0, i = norm[0]; i < pieceCount || k == order; ++k) {
    if (k == order) {
      factor[0] = f;
      f *= leadingGroupSize[encodingKind];
      leadingPlaced = true;
    } else if (!placeNextGroup(norm, factor, pieceCount, i, free, f)) {
      return 0;
    }
  }
  // An order past the last group is never reached, so the result is 0.
  return leadingPlaced ? f : 0;
}

uint64_t pawnTableFactors(TableSection& section, int side, int pieceCount, int order, int order2, int file) {
  const uint8_t* norm = section.norm[side];
  uint64_t* factor = section.factor[side];
  if (order >= 15) return 0;
  const bool secondGroup = order2 < 15;
  int i = norm[0];
  if (secondGroup) i += norm[i];
  int free = 64 - i;
  uint64_t f = 1;
  bool leadingPlaced = false, secondPlaced = !secondGroup;
  for (int k = 0; i < pieceCount || k == order || (secondGroup && k == order2); ++k) {
    if (k == order) {
      factor[0] = f;
      f *= leadingPawnFactor[norm[0] - 1][file];
      leadingPlaced = true;
    } else if (secondGroup && k == order2) {
      factor[norm[0]] = f;
      // Pawns have 48 squares, less those of the leading pawns.
      f *= choose(48 - norm[0], norm[norm[0]]);
      secondPlaced = true;
    } else if (!placeNextGroup(norm, factor, pieceCount, i, free, f)) {
      return 0;
    }
  }
  return leadingPlaced && secondPlaced ? f : 0;
}

uint64_t pieceTableIndex(const TableSection& section, int side, int pieceCount, int encodingKind, int* p) {
  if (p[0] & 4)
    for (int i = 0; i < pieceCount; ++i) p[i] ^= 7;
  if (p[0] & 0x20)
    for (int i = 0; i < pieceCount; ++i) p[i] ^= 0x38;
  const int leading = encodingKind != 0 ? 2 : 3;
  // The first leading piece off the a1-h8 diagonal decides: if it lies above, all pieces are
  // transposed.
  for (int i = 0; i < leading; ++i) {
    if (diagonalSide[p[i]] == 0) continue;
    if (diagonalSide[p[i]] > 0)
      for (int j = 0; j < pieceCount; ++j) p[j] = transpose[p[j]];
    break;
  }

  uint64_t idx;
  if (encodingKind != 0) {
    idx = static_cast<uint64_t>(kingPairSlot[kingTriangleClass[p[0]]][p[1]]);
  } else {
    // The four bands adjoin, by which leading piece is the first off the diagonal: 6 * 3906 =
    // 23436, plus 4 * 1736 = 30380, plus 4 * 196 = 31164, plus 4 * 42 = 31332, the group size. s1
    // and s2 close the gaps left by earlier pieces.
    const int s1 = p[1] > p[0];
    const int s2 = (p[2] > p[0]) + (p[2] > p[1]);
    if (diagonalSide[p[0]])
      idx = kingTriangleClass[p[0]] * 3906 + (p[1] - s1) * 62 + (p[2] - s2);
    else if (diagonalSide[p[1]])
      idx = 23436 + diagonalIndex[p[0]] * 1736 + triangleSquareIndex[p[1]] * 62 + (p[2] - s2);
    else if (diagonalSide[p[2]])
      idx = 30380 + diagonalIndex[p[0]] * 196 + (diagonalIndex[p[1]] - s1) * 28 + triangleSquareIndex[p[2]];
    else
      idx = 31164 + diagonalIndex[p[0]] * 42 + (diagonalIndex[p[1]] - s1) * 6 + (diagonalIndex[p[2]] - s2);
  }
  idx *= section.factor[side][0];

  const uint8_t* norm = section.norm[side];
  for (int i = leading; i < pieceCount; i += norm[i]) idx += groupIndex(p, i, norm[i], 0) * section.factor[side][i];
  return idx;
}

// Brings the pawn nearest the side edges to p[0], the lower rank breaking ties; pawnTableIndex
// relies on finding it there. For d2 and g3 the keys are 18 and 7, so g3 leads and the section is
// 1.
int leadingPawnFile(int* p, int leadingPawns) {
  for (int i = 1; i < leadingPawns; ++i)
    if (pawnFileRankIndex[p[i]] < pawnFileRankIndex[p[0]]) std::swap(p[0], p[i]);
  return fileSection[p[0] & 7];
}

uint64_t pawnTableIndex(const TableSection& section, int side, int pieceCount, int leadingPawns, int otherPawns,
                        int* p) {
  if (p[0] & 4)
    for (int i = 0; i < pieceCount; ++i) p[i] ^= 7;
  std::sort(p + 1, p + leadingPawns, [](int a, int b) { return leadingPawnOrder[a] > leadingPawnOrder[b]; });

  const int k = leadingPawns;
  uint64_t idx = leadingPawnIndex[k - 1][pawnFileRankIndex[p[0]]];
  // With a3 leading and a4 second this gives 47 + 43 = 90, below the 92 where a4's own entries
  // start.
  for (int i = 1; i < k; ++i) idx += binomial[k - 1 - i][leadingPawnOrder[p[i]]];
  idx *= section.factor[side][0];

  const uint8_t* norm = section.norm[side];
  int next = k;
  if (otherPawns) {
    idx += groupIndex(p, k, otherPawns, 8) * section.factor[side][k];
    next = k + otherPawns;
  }
  for (int i = next; i < pieceCount; i += norm[i]) idx += groupIndex(p, i, norm[i], 0) * section.factor[side][i];
  return idx;
}
