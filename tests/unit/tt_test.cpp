/*
 * Checks the transposition table through its global instance: bucket counts, replacement, the fill
 * figure, page residency and the wrap of the generation, plus the conversion of mate scores. The
 * fixture resizes the table to 1 MB before each of its tests and to 16 afterwards, so no test
 * inherits another's size. Its keys all fall into one bucket of two slots, which lets a third
 * store force the replacement choice.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "search/tt.h"

namespace {

class TranspositionTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ttResize(1); }
  void TearDown() override { ttResize(16); }
  // Keys sharing bucket 5 of the current table.
  uint64_t key(int n) const { return 5 + uint64_t(n) * transpositionTable.bucketCount; }
  TTEntry probe(uint64_t k) {
    TTEntry e{};
    EXPECT_TRUE(ttProbe(k, e));
    return e;
  }
};

TEST_F(TranspositionTableTest, SizesArePowersOfTwoBuckets) {
  EXPECT_EQ(transpositionTable.bucketCount, 1u << 15);
  ttResize(16);
  EXPECT_EQ(transpositionTable.bucketCount, 1u << 19);
  // A size that is not a power of two is rounded down: 3 MB gives the 2 MB table, 2^16 buckets of
  // 32 bytes.
  ttResize(3);
  EXPECT_EQ(transpositionTable.bucketCount, 1u << 16);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(transpositionTable.buckets) % 64, 0u);
}

TEST_F(TranspositionTableTest, EntriesRoundTrip) {
  ttStore(key(1), -1234, 0x2184, 567, 3, UPPER_BOUND);
  const TTEntry e = probe(key(1));
  EXPECT_EQ(e.score, -1234);
  EXPECT_EQ(e.move, 0x2184);
  EXPECT_EQ(e.staticEval, 567);
  EXPECT_EQ(e.depth, 3);
  EXPECT_EQ(e.nodeType(), UPPER_BOUND);
  TTEntry none;
  EXPECT_FALSE(ttProbe(key(2), none));
}

TEST_F(TranspositionTableTest, SameKeyAlwaysOverwrites) {
  ttStore(key(1), 10, 1, 0, 20, EXACT);
  ttStore(key(1), 30, 2, 0, 1, LOWER_BOUND);
  EXPECT_EQ(probe(key(1)).depth, 1);
  EXPECT_EQ(probe(key(1)).score, 30);
}

TEST_F(TranspositionTableTest, ReplacementPrefersShallowAndOldEntries) {
  ttNewSearch();
  ttStore(key(1), 0, 0, 0, 10, EXACT);
  ttStore(key(2), 0, 0, 0, 10, EXACT);
  TTEntry e;
  ttStore(key(3), 0, 0, 0, 7, EXACT);  // both slots more than 2 plies deeper: dropped
  EXPECT_FALSE(ttProbe(key(3), e));
  // 8 - 10 = -2 against either slot is still within the allowance of 2 plies, whereas the 7 above
  // gave -3.
  ttStore(key(4), 0, 0, 0, 8, EXACT);  // ties choose slot 0
  EXPECT_TRUE(ttProbe(key(4), e));
  EXPECT_FALSE(ttProbe(key(1), e));
  EXPECT_TRUE(ttProbe(key(2), e));

  // An entry of the previous search gives way: 5 - 20 + 16 = 1 against 5 - 10 = -5.
  ttClear();
  ttStore(key(1), 0, 0, 0, 20, EXACT);
  ttNewSearch();
  ttStore(key(2), 0, 0, 0, 10, EXACT);
  ttStore(key(3), 0, 0, 0, 5, EXACT);
  EXPECT_FALSE(ttProbe(key(1), e));
  EXPECT_TRUE(ttProbe(key(2), e));
  EXPECT_TRUE(ttProbe(key(3), e));
}

TEST_F(TranspositionTableTest, HashfullCountsCurrentEntriesOfTheFirstThousandSlots) {
  EXPECT_EQ(hashfullPermille(), 0);
  ttNewSearch();
  // Adding bucketCount leaves the bucket index at b but keeps the key for b = 0 from being zero.
  // One entry in each of 300 buckets fills 300 of the first 1000 slots, which span 500 buckets.
  for (uint64_t b = 0; b < 300; ++b) ttStore(b + transpositionTable.bucketCount, 0, 0, 0, 1, EXACT);
  EXPECT_EQ(hashfullPermille(), 300);
  ttNewSearch();
  EXPECT_EQ(hashfullPermille(), 0);
  ttClear();
  EXPECT_EQ(hashfullPermille(), 0);
}

// Pages of the table that are not resident: each would stall the search that
// first writes it.
size_t missingPages() {
  const size_t page = size_t(sysconf(_SC_PAGE_SIZE));
  const size_t bytes = transpositionTable.bucketCount * sizeof(TTBucket);
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  // A failed call counts every page as missing, so the test fails instead of passing unchecked.
  if (mincore(transpositionTable.buckets, bytes, resident.data()) != 0) return resident.size();
  size_t missing = 0;
  for (const unsigned char r : resident) missing += !(r & 1);
  return missing;
}

TEST_F(TranspositionTableTest, TableIsResidentAndEmptyAfterResizeAndClear) {
  ttResize(300);  // 256 MB: cleared in two parts where there are two cores
  EXPECT_EQ(missingPages(), 0u);
  ttStore(key(1), 0, 0, 0, 1, EXACT);
  // A key in the last bucket, so that clearing is checked up to the end of the table.
  const uint64_t last = transpositionTable.bucketCount - 1;
  ttStore(last, 0, 0, 0, 1, EXACT);
  ttClear();
  EXPECT_EQ(missingPages(), 0u);
  TTEntry e;
  EXPECT_FALSE(ttProbe(key(1), e));
  EXPECT_FALSE(ttProbe(last, e));
}

TEST_F(TranspositionTableTest, GenerationWrapsAfter64Searches) {
  const uint32_t start = transpositionTable.generation;
  for (int i = 0; i < 64; ++i) ttNewSearch();
  EXPECT_EQ(transpositionTable.generation, start);
  ttStore(key(1), 0, 0, 0, 1, EXACT);
  EXPECT_EQ(uint32_t(probe(key(1)).generation()), start);
}

TEST(MateScores, StoredRelativeToThePosition) {
  const int mateIn9Plies = MATE_SCORE - 9;
  // At ply 4 a mate 9 plies from the root is 5 plies from the position; read back at ply 10 it is
  // 15 from the root.
  EXPECT_EQ(scoreToTT(mateIn9Plies, 4), MATE_SCORE - 5);
  EXPECT_EQ(scoreFromTT(MATE_SCORE - 5, 10), MATE_SCORE - 15);
  EXPECT_EQ(scoreToTT(-(MATE_SCORE - 9), 4), -(MATE_SCORE - 5));
  EXPECT_EQ(scoreFromTT(-(MATE_SCORE - 5), 10), -(MATE_SCORE - 15));
  EXPECT_EQ(scoreToTT(TB_WIN_SCORE - 9, 4), TB_WIN_SCORE - 9);
  EXPECT_EQ(scoreFromTT(NO_SCORE, 10), NO_SCORE);
  EXPECT_EQ(scoreToTT(120, 30), 120);
}

}  // namespace
