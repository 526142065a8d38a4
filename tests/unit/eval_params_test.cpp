// The packed score arithmetic and the tables built at start-up.
#include <gtest/gtest.h>

#include "eval/eval_params.h"
#include "unit/eval_helpers.h"

namespace {

// Squares count along the ranks from a1 = 0, eight to a rank, so G8 is 7 * 8 + 6 = 62.
constexpr int A1 = 0, G1 = 6, A8 = 56, G8 = 62;

TEST(EvalPacked, HalvesTravelTogetherWithoutCarry) {
  // The mg half sits in the low 16 bits and the eg half above it: 6 * 65536 + 14 = 393230.
  EXPECT_EQ(S(14, 6), 393230u);
  const PackedScore acc = PACKED_ORIGIN + S(-5, -5);
  // PACKED_ORIGIN biases each half by 32768, so -5 is held as 32763 and a negative mg half borrows
  // nothing from the eg half.
  EXPECT_EQ(acc & 0xFFFF, 32763u);
  EXPECT_EQ(acc >> 16, 32763u);
  EXPECT_EQ(halves(acc), std::make_pair(-5, -5));
  // Opposite signs in the two halves, and a count times a packed value.
  EXPECT_EQ(halves(PACKED_ORIGIN + S(-300, 200) + 3 * S(7, -11)), std::make_pair(-279, 167));
  EXPECT_EQ(mgDifference(PACKED_ORIGIN + S(10, -4), PACKED_ORIGIN + S(-3, 6)), 13);
  EXPECT_EQ(egDifference(PACKED_ORIGIN + S(10, -4), PACKED_ORIGIN + S(-3, 6)), -10);
}

TEST(EvalTables, PieceSquareValues) {
  EXPECT_EQ(psqt[WHITE][KNIGHT][A1], S(-57, -30));
  EXPECT_EQ(psqt[BLACK][KNIGHT][A8], S(-57, -30));
  EXPECT_EQ(psqt[WHITE][KING][G1], S(61, -39));
  EXPECT_EQ(psqt[BLACK][KING][G8], S(61, -39));
  EXPECT_EQ(psqt[WHITE][PAWN][8 * 6 + 3], S(48, 30));   // d7
  EXPECT_EQ(psqt[WHITE][QUEEN][8 * 3 + 4], S(-9, 26));  // e4
  for (int type = PAWN; type <= KING; ++type)
    for (int square = 0; square < 64; ++square) {
      // ^ 56 flips the rank and ^ 7 in the next check flips the file: a1 (0) pairs with a8 (56)
      // and with h1 (7).
      EXPECT_EQ(psqt[BLACK][type][square], psqt[WHITE][type][square ^ 56]) << type << " " << square;
      EXPECT_EQ(psqt[WHITE][type][square], psqt[WHITE][type][square ^ 7]) << type << " " << square;
    }
  for (int file = 0; file < 8; ++file)
    for (int colour = 0; colour < 2; ++colour) {
      // Pawns never stand on the first or last rank, so these entries must stay zero.
      EXPECT_EQ(psqt[colour][PAWN][file], 0u);
      EXPECT_EQ(psqt[colour][PAWN][56 + file], 0u);
    }
}

TEST(EvalTables, MobilityBonus) {
  EXPECT_EQ(mobilityBonus[MOBILITY_KNIGHT][0], S(-56, -100));
  EXPECT_EQ(mobilityBonus[MOBILITY_QUEEN][27], S(32, 51));
  EXPECT_EQ(mobilityBonus[MOBILITY_ROOK][14], S(36, 92));
  EXPECT_EQ(mobilityBonus[MOBILITY_KING][8], S(-5, 2));
  // Past the largest count a piece can reach every entry is zero.
  const int lastCount[5] = {8, 13, 14, 27, 8};
  // The queen's last count is 27, so her inner loop would start at 28 and checks nothing.
  for (int piece = 0; piece < 5; ++piece)
    for (int count = lastCount[piece] + 1; count < 28; ++count) EXPECT_EQ(mobilityBonus[piece][count], 0u);
}

}  // namespace
