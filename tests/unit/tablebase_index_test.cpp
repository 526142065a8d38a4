// Position indexing: the fixed tables and the symmetries the index removes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "tablebase/indexing.h"

namespace {

class TablebaseIndex : public testing::Test {
 protected:
  static void SetUpTestSuite() { initTablebaseIndexing(); }
};

// A section of one stored side with the given piece codes and orders.
TableSection pieceSection(std::vector<uint8_t> codes, int encodingKind, int order, uint64_t& positions) {
  TableSection s{};
  std::copy(codes.begin(), codes.end(), s.pieces[0]);
  pieceTableGroups(s, 0, int(codes.size()), encodingKind);
  positions = pieceTableFactors(s, 0, int(codes.size()), order, encodingKind);
  return s;
}

TableSection pawnSection(std::vector<uint8_t> codes, int leading, int other, int order, int order2, int file,
                         uint64_t& positions) {
  TableSection s{};
  std::copy(codes.begin(), codes.end(), s.pieces[0]);
  pawnTableGroups(s, 0, int(codes.size()), leading, other);
  positions = pawnTableFactors(s, 0, int(codes.size()), order, order2, file);
  return s;
}

int square(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

bool adjacent(int a, int b) { return std::abs((a >> 3) - (b >> 3)) <= 1 && std::abs((a & 7) - (b & 7)) <= 1; }

TEST_F(TablebaseIndex, FixedTables) {
  const char* offDiagonal[] = {"b1", "c1", "d1", "c2", "d2", "d3"};
  const char* onDiagonal[] = {"a1", "b2", "c3", "d4"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kingTriangleClass[square(offDiagonal[i])], i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(kingTriangleClass[square(onDiagonal[i])], 6 + i);
  EXPECT_EQ(kingTriangleClass[square("g8")], kingTriangleClass[square("b1")]) << "mirrored both ways";
  EXPECT_EQ(kingTriangleClass[square("a3")], kingTriangleClass[square("c1")]) << "transposed";

  std::set<int> slots;
  for (const auto& row : kingPairSlot)
    for (int16_t v : row)
      if (v >= 0) slots.insert(v);
  EXPECT_EQ(slots.size(), 462u);
  EXPECT_EQ(*slots.rbegin(), 461);
  EXPECT_EQ(kingPairSlot[0][square("b1")], -1);
  EXPECT_EQ(kingPairSlot[0][square("c2")], -1) << "adjacent kings";

  EXPECT_EQ(leadingPawnOrder[square("a2")], 47);
  EXPECT_EQ(leadingPawnOrder[square("e7")], 0);
  EXPECT_EQ(leadingPawnOrder[square("h2")], 46);
  EXPECT_EQ(pawnFileRankIndex[square("g3")], 6 + 1);
  EXPECT_EQ(triangleSquareIndex[square("h7")], 27);
  EXPECT_EQ(triangleSquareIndex[square("g8")], 27);
  EXPECT_EQ(triangleSquareIndex[square("d4")], 31);
  EXPECT_EQ(diagonalIndex[square("h1")], 8);
  EXPECT_EQ(diagonalIndex[square("a8")], 15);
  EXPECT_EQ(binomial[2][10], 120u) << "choose(10, 3)";
  for (int g = 0; g < 4; ++g) EXPECT_EQ(leadingPawnFactor[0][g], 6u);
  EXPECT_EQ(leadingPawnIndex[0][6 * 2 + 3], 3u);
}

// Every placement of the three leading pieces of kind 0 falls inside the
// leading group, and the largest leading index is its last value.
TEST_F(TablebaseIndex, LeadingGroupOfKindZero) {
  uint64_t positions = 0;
  const TableSection s = pieceSection({6, 14, 5}, 0, 0, positions);  // K, k, Q
  ASSERT_EQ(positions, 31332u);
  uint64_t largest = 0;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b)
      for (int c = 0; c < 64; ++c) {
        if (a == b || a == c || b == c) continue;
        int p[3] = {a, b, c};
        largest = std::max(largest, pieceTableIndex(s, 0, 3, 0, p));
      }
  EXPECT_EQ(largest, 31331u);
}

TEST_F(TablebaseIndex, KindTwoKingPairs) {
  uint64_t positions = 0;
  // The queens' group first (order 1), so the king pair is idx / choose(62, 2).
  const TableSection s = pieceSection({6, 14, 5, 5}, 2, 1, positions);  // K, k, Q, Q
  EXPECT_EQ(positions, 462u * 1891u);
  std::set<uint64_t> seen;
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      if (adjacent(a, b)) continue;
      int p[4] = {a, b, 62, 63};
      if (a >= 62 || b >= 62) continue;
      const uint64_t idx = pieceTableIndex(s, 0, 4, 2, p) / 1891;
      EXPECT_LT(idx, 462u);
      seen.insert(idx);
    }
  EXPECT_EQ(seen.size(), 462u) << "every king pair slot is reached";
}

// Identical pieces give one index whatever order their squares come in, and
// a position and its left-right mirror give the same index.
TEST_F(TablebaseIndex, SymmetriesRemoved) {
  std::mt19937 rng(3);
  uint64_t piecePositions = 0, pawnPositions = 0;
  const TableSection pieces = pieceSection({6, 14, 3, 3, 3}, 2, 1, piecePositions);           // K k B B B
  const TableSection pawns = pawnSection({1, 1, 9, 6, 14, 4}, 2, 1, 0, 1, 0, pawnPositions);  // P P p K k R
  ASSERT_GT(piecePositions, 0u);
  ASSERT_GT(pawnPositions, 0u);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<int> sq;
    while (sq.size() < 6) {
      const int s = int(rng() % 64);
      if (std::find(sq.begin(), sq.end(), s) == sq.end()) sq.push_back(s);
    }
    if (adjacent(sq[0], sq[1])) continue;  // the two kings
    int a[5] = {sq[0], sq[1], sq[2], sq[3], sq[4]};
    int b[5] = {sq[0], sq[1], sq[4], sq[2], sq[3]};
    int m[5];
    for (int i = 0; i < 5; ++i) m[i] = sq[i] ^ 7;
    const uint64_t index = pieceTableIndex(pieces, 0, 5, 2, a);
    EXPECT_LT(index, piecePositions);
    EXPECT_EQ(pieceTableIndex(pieces, 0, 5, 2, b), index);
    EXPECT_EQ(pieceTableIndex(pieces, 0, 5, 2, m), index);

    // Pawns stand on ranks 2..7; the leading pawns' file picks the section.
    int p[6], q[6], r[6];
    for (int i = 0; i < 6; ++i) p[i] = sq[i];
    for (int i = 0; i < 3; ++i) p[i] = 8 + sq[i] % 48;
    if (p[0] == p[1] || p[0] == p[2] || p[1] == p[2] || std::count(p, p + 6, p[0]) > 1 ||
        std::count(p, p + 6, p[1]) > 1 || std::count(p, p + 6, p[2]) > 1)
      continue;
    for (int i = 0; i < 6; ++i) q[i] = p[i] ^ 7;
    std::copy(p, p + 6, r);
    std::swap(r[0], r[1]);
    // Leading pawns level on pawnFileRankIndex (a3 and h3) keep the first one
    // gathered, so only untied pawns may come in either order.
    const bool tied = pawnFileRankIndex[p[0]] == pawnFileRankIndex[p[1]];
    const int file = leadingPawnFile(p, 2);
    EXPECT_EQ(leadingPawnFile(q, 2), file);
    if (!tied) {
      EXPECT_EQ(leadingPawnFile(r, 2), file);
    }
    if (file != 0) continue;  // the section above is built for the a-file
    const uint64_t pawnIndex = pawnTableIndex(pawns, 0, 6, 2, 1, p);
    EXPECT_LT(pawnIndex, pawnPositions);
    EXPECT_EQ(pawnTableIndex(pawns, 0, 6, 2, 1, q), pawnIndex);
    if (!tied) {
      EXPECT_EQ(pawnTableIndex(pawns, 0, 6, 2, 1, r), pawnIndex);
    }
  }
}

// Orders that do not fit the groups (a corrupt header) give no positions.
TEST_F(TablebaseIndex, OrdersOutsideTheGroups) {
  uint64_t positions = 1;
  pieceSection({6, 14, 5, 3}, 0, 3, positions);
  EXPECT_EQ(positions, 0u);
  pieceSection({6, 14, 5, 3}, 0, 15, positions);
  EXPECT_EQ(positions, 0u);
  pieceSection({6, 14, 5, 3}, 0, 1, positions);
  EXPECT_EQ(positions, 31332u * 61u);
  pawnSection({1, 9, 6, 14}, 1, 1, 0, 0, 0, positions);
  EXPECT_EQ(positions, 0u) << "both pawn groups at the same place";
  pawnSection({1, 9, 6, 14}, 1, 1, 2, 0, 0, positions);
  EXPECT_EQ(positions, 6u * 47u * 62u * 61u);
}

}  // namespace
