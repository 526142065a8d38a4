/*
 * Checks the attack tables, distance tables and bit helpers against slower or hand-counted
 * answers. Slider sets are compared with reference functions for each subset of a square's mask,
 * then spot-checked on single squares, numbered from a1 = 0 to h8 = 63. The tests only read the
 * tables, which must be built before they run.
 */
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/bitops.h"
#include "board/fen.h"

namespace {

TEST(Magics, EveryStoredSetMatchesTheReferenceForEverySubset) {
  for (int s = 0; s < 64; ++s) {
    // The loops below walk 1 << index bits subsets, so a mask with a different bit count would
    // leave occupancies untested or repeat some.
    ASSERT_EQ(popCount(rookMasks[s]), rookIndexBits[s]) << s;
    ASSERT_EQ(popCount(bishopMasks[s]), bishopIndexBits[s]) << s;
    ASSERT_NE(rookMagics[s].magic, 0u);
    ASSERT_NE(bishopMagics[s].magic, 0u);
    for (uint32_t i = 0; i < (1u << rookIndexBits[s]); ++i) {
      const Bitboard occ = occupancySubset(rookMasks[s], i);
      ASSERT_EQ(rookAttacks(s, occ), referenceRookAttacks(s, occ)) << s << " " << i;
    }
    for (uint32_t i = 0; i < (1u << bishopIndexBits[s]); ++i) {
      const Bitboard occ = occupancySubset(bishopMasks[s], i);
      ASSERT_EQ(bishopAttacks(s, occ), referenceBishopAttacks(s, occ)) << s << " " << i;
    }
  }
  // Blocks sit one after another: bishops first, then rooks, filling the whole storage.
  EXPECT_EQ(bishopMagics[1].attacks - bishopMagics[0].attacks, 64);
  // 5248 is the sum of the bishop block sizes, so rook blocks start right behind them. The last
  // one, for h8, has 1 << 12 = 4096 entries.
  EXPECT_EQ(rookMagics[0].attacks - bishopMagics[0].attacks, 5248);
  EXPECT_EQ(rookMagics[63].attacks - bishopMagics[0].attacks + 4096, ATTACK_TABLE_SIZE);
}

TEST(Magics, MasksLeaveOutTheLastSquareOfEachRay) {
  // A piece on the last square of a ray hides nothing further on, so a1 keeps only b1 to g1 and a2
  // to a7.
  EXPECT_EQ(rookMasks[0], 0x000101010101017EULL);
  EXPECT_EQ(bishopMasks[27], 0x0040221400142200ULL);
}

TEST(Attacks, SliderSetsOnSimpleBoards) {
  EXPECT_EQ(rookAttacks(0, 0), 0x01010101010101FEULL);
  EXPECT_EQ(popCount(rookAttacks(0, 0)), 14);
  EXPECT_EQ(rookAttacks(0, squareBit(24)), 0x10101FEULL);  // up to and including a4
  EXPECT_EQ(popCount(bishopAttacks(27, 0)), 13);
  // From d4 with pieces on f6 and c3, the blockers' own squares are attacked, but g7 and b2 behind
  // them are not.
  const Bitboard blocked = bishopAttacks(27, squareBit(45) | squareBit(18));
  EXPECT_TRUE(blocked & squareBit(45));
  EXPECT_FALSE(blocked & squareBit(54));
  EXPECT_TRUE(blocked & squareBit(18));
  EXPECT_FALSE(blocked & squareBit(9));
  EXPECT_EQ(queenAttacks(27, 0), rookAttacks(27, 0) | bishopAttacks(27, 0));
  EXPECT_EQ(knightAttacks[0], squareBit(10) | squareBit(17));
  EXPECT_EQ(popCount(kingAttacks[27]), 8);
  EXPECT_EQ(kingAttacks[7], squareBit(6) | squareBit(14) | squareBit(15));
}

TEST(Attacks, AttackersToInTheStartPosition) {
  EXPECT_EQ(attackersTo(startPosition, WHITE, 21), squareBit(6) | squareBit(12) | squareBit(14));
  EXPECT_EQ(attackersTo(startPosition, BLACK, 45), squareBit(62) | squareBit(52) | squareBit(54));
  EXPECT_EQ(attackersTo(startPosition, WHITE, 45), 0u);
  const Board board = parseFen("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
  EXPECT_EQ(attackersTo(board, WHITE, 35), squareBit(28));
  EXPECT_EQ(attackersTo(board, BLACK, 28), squareBit(35));
}

TEST(Distances, CappedAndManhattan) {
  // a1 to h8 is 7 king steps, capped at 5; the Manhattan distance adds files and ranks, 7 + 7 =
  // 14.
  EXPECT_EQ(cappedDistance[0][63], 5);
  EXPECT_EQ(manhattanDistance[0][63], 14);
  EXPECT_EQ(cappedDistance[0][18], 2);
  for (int a = 0; a < 64; ++a) {
    EXPECT_EQ(cappedDistance[a][a], 0);
    EXPECT_EQ(manhattanDistance[a][a], 0);
    for (int b = 0; b < 64; ++b) {
      EXPECT_EQ(cappedDistance[a][b], cappedDistance[b][a]);
      EXPECT_EQ(manhattanDistance[a][b], manhattanDistance[b][a]);
    }
  }
}

TEST(Bitops, PortableAndBuiltinFormsAgree) {
  for (Bitboard b : {1ULL, 0x8000000000000000ULL, 0xFFFF00000000FFFFULL, 0x0123456789ABCDEFULL}) {
    int count = 0;
    for (int i = 0; i < 64; ++i) count += int((b >> i) & 1);
    EXPECT_EQ(popCount(b), count);
    EXPECT_EQ(squareBit(lowestSquare(b)) & b, squareBit(lowestSquare(b)));
    EXPECT_EQ(b & (squareBit(lowestSquare(b)) - 1), 0u);
    EXPECT_EQ(b >> highestSquare(b), 1u);
  }
}

// The first highest value wins, ties go to the front, and whatever stands past
// the end never counts: the padding holds the highest value there is.
TEST(Bitops, FirstHighestIndexFindsTheFrontmostMaximum) {
  uint64_t seed = 12345;
  // The fixed seed repeats the same rounds on every run; the shift drops the low bits, the weakest
  // of such a generator.
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return uint32_t(seed >> 33);
  };
  const int16_t pool[] = {-32768, -16384, -4096, -1, 0, 1, 2047, 2048, 32767};
  for (int round = 0; round < 20000; ++round) {
    const int count = 1 + int(next() % 60);
    int16_t values[60 + HIGHEST_ENTRY_OVERREAD];
    for (int16_t& v : values) v = 32767;
    const bool narrow = round % 2 == 0;  // few distinct values, many ties
    for (int i = 0; i < count; ++i) values[i] = narrow ? pool[next() % 9] : int16_t(int(next() % 65536) - 32768);
    int expected = 0;
    // The strict comparison keeps the earlier index on a tie.
    for (int i = 1; i < count; ++i)
      if (values[i] > values[expected]) expected = i;
    ASSERT_EQ(firstHighestIndex(values, count), expected) << "round " << round << " count " << count;
  }
}

}  // namespace
