// King safety: shelter and storm, the danger from attacks, and its cap.
#include <gtest/gtest.h>

#include "eval/king_safety.h"
#include "unit/eval_helpers.h"

namespace {

struct ShelterCase {
  const char* fen;
  int colour;
  int shelter;
};

TEST(EvalKingSafety, ShelterAndStorm) {
  const ShelterCase cases[] = {
      // g1 behind f2, g2, h2, no black pawn on the king's wing: 39 + 38 + 23 - 7 - 19 - 23.
      {"4k3/pppp4/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 51},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE, 65},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", BLACK, 65},
      // Storms: h4 rams nothing (kind 2), g3 is blocked by g2 (kind 1), f-file
      // has no white pawn (kind 0).
      {"4k3/8/8/8/7p/5pp1/6PP/6K1 w - - 0 1", WHITE, (-14 + 38 + 23) - (49 + 60 + 17)},
      // The edge file: a king on h1 with a black pawn on h2 is shut in but
      // shielded; on h2 with a pawn on h3 as well; not with the pawn further away.
      {"rn2k3/8/8/8/8/8/7p/1N5K w - - 0 1", WHITE, -51 - 7 - 19 + 31 + 140},
      {"rn2k3/8/8/8/8/7p/7K/1N6 w - - 0 1", WHITE, -51 - 7 - 19 - 31 + 140},
      {"rn2k3/8/8/8/8/7p/8/1N5K w - - 0 1", WHITE, -51 - 7 - 19 - 31},
      {"rn2k3/8/8/8/7p/7K/8/1N6 w - - 0 1", WHITE, -51 - 7 - 19 - 18},
      // The same for Black, from the other side of the board.
      {"1n6/7k/7P/8/8/8/8/RN2K3 w - - 0 1", BLACK, -51 - 7 - 19 - 31 + 140},
  };
  for (const ShelterCase& c : cases) {
    const Evaluated e = evaluateFen(c.fen);
    EXPECT_EQ(shelterScore(e.workspace, c.colour), c.shelter) << c.fen;
  }
}

TEST(EvalKingSafety, DangerFromAttacks) {
  // A queen on h4 against the g1 king: 1 attacker of weight 3, t = -18 + 10 * 2 + 24 * 2;
  // nine attacked wing squares; 3 * 9 + (53 + (648 - 510) / 32)^2 / 128.
  Evaluated e = evaluateFen("k7/8/8/8/7q/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(kingDanger(e.workspace, WHITE, 51), 27 + 57 * 57 / 128);
  // A knight on d4 joins and has a safe check from e2: T = 2 * 11 + 50 + 56 + (864 - 510) / 32.
  e = evaluateFen("k7/8/8/8/3n3q/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(kingDanger(e.workspace, WHITE, 51), 36 + 139 * 139 / 128);
  // A square only the queen defends stays weak, so the knight check from e2
  // counts; defended by the bishop as well, it no longer does.
  e = evaluateFen("k7/8/8/8/3n3q/8/5PPP/4Q1K1 w - - 0 1");
  const int queenOnly = kingDanger(e.workspace, WHITE, 51);
  e = evaluateFen("k7/8/8/8/3n3q/8/5PPP/3BQ1K1 w - - 0 1");
  EXPECT_LT(kingDanger(e.workspace, WHITE, 51), queenOnly);
}

TEST(EvalKingSafety, EdgeKingZoneAndNoQueen) {
  // King h1: the zone reaches the f-file, so the rook on f8 attacks it;
  // T = 7 - 18 + 65 (check from f1) + (360 + 20) / 32 - 44 (no queen) = 21.
  const Evaluated e = evaluateFen("k4r2/8/8/8/8/8/6PP/7K w - - 0 1");
  ASSERT_EQ(shelterScore(e.workspace, WHITE), -2);
  EXPECT_EQ(kingDanger(e.workspace, WHITE, -2), 3 * 5 + 21 * 21 / 128);
}

TEST(EvalKingSafety, DangerIsCapped) {
  EXPECT_EQ(dangerPoints(277, 0), 599);
  EXPECT_EQ(dangerPoints(278, 0), 600);
  EXPECT_EQ(dangerPoints(5000, 4), 612);
  EXPECT_EQ(dangerPoints(0, 5), 15);
  EXPECT_EQ(dangerPoints(-40, 2), 6);
}

TEST(EvalKingSafety, NothingInTheEndgame) {
  // Little material: the end-game weight is 1000 and king safety stays 0
  // whatever the attacks.
  EvalWorkspace ws;
  EvalTrace trace;
  bool settled = true;
  evaluateRecorded(ws, parseFen("k7/8/8/8/3n3q/8/5PPP/6K1 w - - 0 1"), trace, settled);
  ASSERT_FALSE(settled);
  EXPECT_EQ(ws.endgameWeight, 1000);
  EXPECT_EQ(trace.kingSafety[WHITE], 0);
  EXPECT_EQ(trace.kingSafety[BLACK], 0);
}

TEST(EvalKingSafety, CastlingRightsCount) {
  const char* const fens[] = {"r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1",
                              "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w K - 0 1",
                              "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQk - 0 1"};
  const int bonus[3] = {0, 31, 73};
  for (int i = 0; i < 3; ++i) {
    const Evaluated e = evaluateFen(fens[i]);
    const int s = shelterScore(e.workspace, WHITE);
    EXPECT_EQ(kingSafety(e.workspace, WHITE), s - kingDanger(e.workspace, WHITE, s) + bonus[i]) << fens[i];
  }
}

}  // namespace
