// Pawn structure, piece placement and threats, read from the per-colour
// accumulators of small positions.
#include <gtest/gtest.h>

#include "unit/eval_helpers.h"

namespace {

struct TermCase {
  const char* fen;
  int mg, eg;
};

TEST(EvalPawns, PassedPawns) {
  const TermCase cases[] = {
      // a2: rank and file bonus only; isolated as well.
      {"4k1n1/8/8/8/8/8/P7/1N2K3 w - - 0 1", -2 + 22 - 19, 2 + 19 - 9},
      // e5 with a rook behind it: the whole path counts as defended, and it
      // is free; king distances 4 (black) and 5 (white) from e6; weight 3.
      {"k6n/8/8/4P3/8/8/8/4R1K1 w - - 0 1", 30 - 10 + 18 + 27 + 12 - 30 - 19, 28 - 5 + 66 + 39 + 84 - 45 - 9},
      // A black rook behind it instead makes the whole path unsafe.
      {"k6n/8/8/4P3/8/7K/1R6/4r3 w - - 0 1", 30 - 10 + 12 - 18 - 19 - 3, 28 - 5 + 84 - 27 - 9 - 11},
      // e5 undefended itself but its path covered by the queen: only the
      // square in front counts as defended.
      {"k6n/3Q4/8/4P3/8/8/8/6K1 w - - 0 1", 30 - 10 + 18 + 30 + 12 - 30 - 19, 28 - 5 + 66 + 24 + 84 - 45 - 9},
      // e6 blocked by a knight on e7: base bonus and king distances, weight 6.
      {"k7/4n3/4P3/8/8/8/8/4K2N w - - 0 1", 56 - 10 + 24 - 60 - 19, 54 - 5 + 168 - 90 - 9},
  };
  for (const TermCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(halves(e.workspace.pawnsScore[WHITE]), std::make_pair(c.mg, c.eg)) << c.fen;
  }
}

TEST(EvalPawns, Structure) {
  const TermCase cases[] = {
      // Doubled and isolated on e2, e3; only e3 can be passed (weight 0).
      {"k6n/8/8/8/8/4P3/4P3/6K1 w - - 0 1", -2 - 10 - 3 - 2 * 19, 4 - 5 - 20 - 2 * 9},
      // d4 and e4 side by side and unsupported; e4's file holds no black pawn.
      {"k6n/3p4/8/8/3PP3/8/8/6K1 w - - 0 1", 3 * 13 - 2 * 5, 3 * 9 - 2 * 1},
      // a2 defends b3 (its bonus twice: no black pawn on the b-file) and is
      // itself unsupported.
      {"k6n/p7/8/8/8/1P6/P7/6K1 w - - 0 1", 2 * 14 - 5, 2 * 6 - 1},
      // d3 is backward (c5 controls d4, no white pawn can contest it) on a
      // file without black pawns, against a rook; it defends e4.
      {"k6r/8/5p2/2p5/4P3/3P4/8/6K1 w - - 0 1", -10 - 16 + 2 * 9, -7 - 9 + 2 * 6},
      // An isolated pawn on a half-open file against a rook.
      {"k6r/8/8/8/8/8/4P3/6K1 w - - 0 1", -2 - 10 - 19 - 3, 2 - 5 - 9 - 11},
  };
  for (const TermCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(halves(e.workspace.pawnsScore[WHITE]), std::make_pair(c.mg, c.eg)) << c.fen;
  }
}

TEST(EvalPieces, Placement) {
  const TermCase cases[] = {
      // Knight outposts: supported, unsupported, and only reaching one (b6).
      {"k7/p7/8/3N4/4P3/8/8/4K3 w - - 0 1", 53, 37},
      {"k7/p7/8/3N4/8/8/7P/4K3 w - - 0 1", 32, 26},
      {"k6n/4p3/8/3N4/4P3/8/8/4K3 w - - 0 1", 9, 18},
      // Bishop on the long diagonal, also reaching outposts; a pawn on c3 blocks both.
      {"4k3/p7/8/8/8/8/1B6/4K3 w - - 0 1", 26 + 7, 13},
      {"4k3/p7/8/8/8/2P5/1B6/4K3 w - - 0 1", -5, -5},
      // Rook files and ranks.
      {"4k3/p7/8/8/8/8/8/R3K3 w - - 0 1", 21, 1},
      {"4k3/p7/8/8/8/8/8/1R2K3 w - - 0 1", 37, 12},
      {"4k3/pR1p2p1/8/8/8/8/8/4K3 w - - 0 1", 37 + 3 * 7, 12 + 3 * 11},
      // A knight behind its pawn, reaching the outposts c4 and e4 that the pawn defends.
      {"4k3/p7/8/8/8/3P4/3N4/4K3 w - - 0 1", 14 + 22, 32},
  };
  for (const TermCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(halves(e.workspace.piecesScore[WHITE]), std::make_pair(c.mg, c.eg)) << c.fen;
  }
}

TEST(EvalPieces, Mobility) {
  const TermCase cases[] = {
      // Knight a1: black pawns attack b3 and c2. The king on h1 has three squares.
      {"4k3/8/8/8/p7/3p4/8/N6K w - - 0 1", -56 + 17, -100 + 16},
      // Knight c3: eight squares, d5 and e4 in the centre; the king on e1 has five.
      {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", 49 + 2 * 5 + 2 * 2 + 5, 34 + 12},
  };
  for (const TermCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(halves(e.workspace.mobilityScore[WHITE]), std::make_pair(c.mg, c.eg)) << c.fen;
  }
}

TEST(EvalPieces, MobilityAreaLeavesOutBlockedPawns) {
  constexpr int E4 = 28, E5 = 36, D2 = 11, E1 = 4, D4 = 27;
  Evaluated e = evaluateFen("4k3/8/8/4p3/4P3/8/3P4/4K3 w - - 0 1");
  EXPECT_FALSE(e.workspace.mobilityArea[WHITE] & squareBit(E4));
  EXPECT_TRUE(e.workspace.mobilityArea[WHITE] & squareBit(D2));
  EXPECT_FALSE(e.workspace.mobilityArea[WHITE] & squareBit(E1));  // the own king
  EXPECT_FALSE(e.workspace.mobilityArea[WHITE] & squareBit(D4));  // attacked by the e5 pawn
  e = evaluateFen("4k3/p7/8/4N3/4P3/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(e.workspace.mobilityArea[WHITE] & squareBit(E4));
  EXPECT_TRUE(e.workspace.mobilityArea[WHITE] & squareBit(E5));
}

TEST(EvalThreats, AttackedPieces) {
  const TermCase cases[] = {
      // A queen attacked by a knight and by a rook pays both.
      {"3r2k1/8/8/5n2/3Q4/8/8/6K1 w - - 0 1", -69 - 78, -36 - 41},
      // Rook and knight attacked by a pawn, the rook by a bishop too, the
      // knight attacked and defended by nothing.
      {"6k1/8/8/8/8/1p6/R1N5/1b4K1 w - - 0 1", -25 - 74 - 2 * 76, -41 - 26 - 2 * 32},
      // Undefended pawn and knight in the enemy half.
      {"6k1/p7/3P4/4N3/8/8/8/6K1 w - - 0 1", -14 - 12, -4 - 5},
  };
  for (const TermCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(halves(e.workspace.threatsScore[WHITE]), std::make_pair(c.mg, c.eg)) << c.fen;
  }
}

}  // namespace
