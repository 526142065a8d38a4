// The evaluation framework: tempo, phase, material, the scale settings and
// the agreement of the traced and the untraced evaluation.
#include <gtest/gtest.h>

#include <algorithm>

#include "eval/endgames.h"
#include "eval/king_safety.h"
#include "support/test_support.h"
#include "unit/eval_helpers.h"

namespace {

TEST(EvalFramework, StartPositionIsTheTempo) {
  const Evaluated white = evaluateFen(START_FEN);
  EXPECT_EQ(white.score, 22);
  EXPECT_EQ(white.workspace.endgameWeight, 0);
  EXPECT_EQ(evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1").score, -22);
}

TEST(EvalFramework, EndgameWeightAtThePhaseBoundaries) {
  EXPECT_EQ(endgameWeightFromPhase(2080 + 6), 1000);
  EXPECT_EQ(endgameWeightFromPhase(2080 + 7), 999);
  EXPECT_EQ(endgameWeightFromPhase(2080 + 6360), 0);
  EXPECT_EQ(endgameWeightFromPhase(2080 + 6359), 1);
  EXPECT_EQ(endgameWeightFromPhase(0), 1000);
  EXPECT_EQ(endgameWeightFromPhase(20000), 0);
  // Three rooks and a pawn weigh 2086: the rook mate rule decides.
  EXPECT_EQ(evaluateFen("k7/8/8/8/8/8/P7/1RRRK3 w - - 0 1").score, 9600 + 0 + 3 - 2 * 0);
  // Eight pawns, two knights, a bishop and a rook weigh 2089: the same rule
  // is no longer consulted.
  const Evaluated e = evaluateFen("k7/8/8/8/8/8/PPPPPPPP/1NN1KB1R w - - 0 1");
  EXPECT_EQ(e.workspace.endgameWeight, 999);
  EXPECT_LT(e.score, 9000);
}

int tracedMaterialMg(const std::string& fen) {
  EvalWorkspace ws;
  EvalTrace trace;
  bool settled = true;
  evaluateRecorded(ws, parseFen(fen), trace, settled);
  EXPECT_FALSE(settled);
  return trace.materialMg;
}

TEST(EvalFramework, BishopPairNeedsBothSquareColours) {
  // Black to move: tempo -22 on top of the material balance.
  EXPECT_EQ(tracedMaterialMg("4k3/pppp4/8/8/8/8/PPPP4/2B1KB2 b - - 0 1"), 448 * 2 + 58 - 22);
  EXPECT_EQ(tracedMaterialMg("4k3/pppp4/8/8/8/8/PPPP4/1B2KB2 b - - 0 1"), 448 * 2 - 22);
  EXPECT_EQ(tracedMaterialMg("4k3/pppp4/8/8/8/4B3/PPPP4/1B2KB2 b - - 0 1"), 448 * 3 + 58 - 22);
}

// Every position of the symmetry file that is not settled by a special endgame.
std::vector<Board> evaluatedPositions() {
  std::vector<Board> boards;
  for (const std::string& fen : readDataLines("eval_positions.fen")) {
    const Board board = parseFen(fen);
    EvalWorkspace ws;
    EvalTrace trace;
    bool settled = false;
    evaluateRecorded(ws, board, trace, settled);
    if (!settled) boards.push_back(board);
  }
  return boards;
}

struct Unlisted {
  int mg, eg;
};

// What the totals hold beyond the printed rows: knights and rams, space and
// the end-game extras.
Unlisted unlistedTerms(const std::string& fen, EvalTrace& trace) {
  EvalWorkspace ws;
  bool settled = true;
  evaluateRecorded(ws, parseFen(fen), trace, settled);
  EXPECT_FALSE(settled) << fen;
  int mg = trace.materialMg + trace.imbalanceMg + trace.kingSafety[WHITE] - trace.kingSafety[BLACK];
  int eg = trace.materialEg + trace.imbalanceEg;
  for (const PackedScore* row : {trace.psqt, trace.mobility, trace.pieces, trace.threats, trace.pawns}) {
    mg += mgDifference(row[WHITE], row[BLACK]);
    eg += egDifference(row[WHITE], row[BLACK]);
  }
  return {trace.totalMg - mg, trace.totalEg - eg};
}

TEST(EvalFramework, Space) {
  // After 1. e4: White counts 6 centre and 4 flank squares behind its pawns
  // and 10 and 12 ahead of Black's (450); Black 4 and 4 behind, 8 and 9
  // ahead (341); both weigh 16 pieces over no pawnless file.
  EvalTrace trace;
  const Unlisted u = unlistedTerms("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", trace);
  EXPECT_EQ(u.mg, 450 * 256 / 512 - 341 * 256 / 512);
  EXPECT_EQ(u.eg, 450 * 256 / 1024 - 341 * 256 / 1024);
}

TEST(EvalFramework, KnightsAndRams) {
  // Two rammed pawn pairs and one white knight; too few pieces for space.
  EvalTrace trace;
  const Unlisted u = unlistedTerms("7k/8/8/3pp3/3PP3/8/8/KN6 w - - 0 1", trace);
  EXPECT_EQ(u.mg, 2 * 1 * 4 / 4);
}

TEST(EvalFramework, EndgameExtras) {
  // Pawn-king distances a2 +5, b2 +5, h7 -5 over three pawns: 16 * 1. Files
  // with pawns of one colour only: a, b, h; kings on one file, 7 ranks apart:
  // 15 + 18 - 14 - 42 = -23 pulls the end-game score toward 0.
  EvalTrace trace;
  const Unlisted u = unlistedTerms("4k1n1/7p/8/8/8/8/PP6/4K3 w - - 0 1", trace);
  const int before = trace.totalEg - u.eg + 16;
  const int expected = before > 0 ? std::max(before - 23, 0) : before < 0 ? std::min(before + 23, 0) : 0;
  EXPECT_EQ(trace.totalEg, expected);
  EXPECT_NE(before, 0);
}

TEST(EvalFramework, TracedAndUntracedAgree) {
  int checked = 0;
  for (const std::string& fen : readDataLines("eval_positions.fen")) {
    const Board board = parseFen(fen);
    EvalWorkspace ws;
    EvalTrace trace;
    bool settled = false;
    const int traced = evaluateRecorded(ws, board, trace, settled);
    ASSERT_EQ(traced, evaluate(ws, board)) << fen;
    if (!settled) {
      EXPECT_EQ(trace.final, traced) << fen;
    }
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

// The breakdown at the usual percentages and at the given ones; the workspace
// is left as the usual evaluation filled it.
void traceWithScales(EvalWorkspace& ws, const Board& board, EvalTrace& full, EvalTrace& scaled, int material,
                     int kingSafetyPercent) {
  bool settled;
  {
    ScaleSettings changed(material, kingSafetyPercent);
    evaluateRecorded(ws, board, scaled, settled);
  }
  evaluateRecorded(ws, board, full, settled);
}

// Each scale setting at 0 takes out its own terms and leaves every other one.
TEST(EvalFramework, ScaleSettingAtZeroRemovesOnlyItsTerms) {
  struct Case {
    const char* setting;
    int material, kingSafety;
  };
  for (const Case c : {Case{"ScaleMaterial", 0, 100}, Case{"ScaleKingSafety", 100, 0}}) {
    SCOPED_TRACE(c.setting);
    int telling = 0;  // positions where the removed terms were there to remove
    for (const Board& board : evaluatedPositions()) {
      EvalWorkspace ws;
      EvalTrace full, scaled;
      traceWithScales(ws, board, full, scaled, c.material, c.kingSafety);
      const std::string fen = boardToFen(board);
      const bool keepsMaterial = c.material != 0, keepsSafety = c.kingSafety != 0;
      EXPECT_EQ(scaled.materialMg, keepsMaterial ? full.materialMg : 0) << fen;
      EXPECT_EQ(scaled.materialEg, keepsMaterial ? full.materialEg : 0) << fen;
      EXPECT_EQ(scaled.imbalanceMg, keepsMaterial ? full.imbalanceMg : 0) << fen;
      EXPECT_EQ(scaled.imbalanceEg, keepsMaterial ? full.imbalanceEg : 0) << fen;
      for (int colour : {WHITE, BLACK}) {
        EXPECT_EQ(scaled.kingSafety[colour], keepsSafety ? full.kingSafety[colour] : 0) << fen;
        EXPECT_EQ(scaled.psqt[colour], full.psqt[colour]) << fen;
        EXPECT_EQ(scaled.mobility[colour], full.mobility[colour]) << fen;
        EXPECT_EQ(scaled.pieces[colour], full.pieces[colour]) << fen;
        EXPECT_EQ(scaled.pawns[colour], full.pawns[colour]) << fen;
      }
      const int removedMg = (keepsMaterial ? 0 : full.materialMg + full.imbalanceMg) +
                            (keepsSafety ? 0 : full.kingSafety[WHITE] - full.kingSafety[BLACK]);
      const int removedEg = keepsMaterial ? 0 : full.materialEg + full.imbalanceEg;
      EXPECT_EQ(scaled.totalMg, full.totalMg - removedMg) << fen;
      // The end-game extras are not linear; without them EG is a plain sum.
      if (keepsMaterial || ws.endgameWeight == 0) {
        EXPECT_EQ(scaled.totalEg, full.totalEg - removedEg) << fen;
      }
      telling += keepsMaterial ? full.kingSafety[WHITE] != full.kingSafety[BLACK] : ws.endgameWeight == 0;
    }
    EXPECT_GT(telling, 20);
  }
}

TEST(EvalFramework, ScaleSettingsArePercentages) {
  EvalWorkspace ws;
  EvalTrace full, doubled;
  bool settled;
  const Board board = parseFen("r1bq1rk1/pp3ppp/2n5/8/2Bp1q2/5N2/PPQ2PPP/R4RK1 w - - 0 1");
  evaluateRecorded(ws, board, full, settled);
  ScaleSettings both(250, 250);
  evaluateRecorded(ws, board, doubled, settled);
  EXPECT_EQ(doubled.materialMg, (ws.materialMg[WHITE] - ws.materialMg[BLACK] + 22) * 250 / 100);
  EXPECT_NE(full.kingSafety[WHITE], 0);
  EXPECT_EQ(doubled.kingSafety[WHITE], kingSafety(ws, WHITE) * 250 / 100);
}

}  // namespace
