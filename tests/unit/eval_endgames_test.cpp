// Special endgames that replace the evaluation, and the scale factor.
#include <gtest/gtest.h>

#include "eval/endgames.h"
#include "eval/material_cache.h"
#include "unit/eval_helpers.h"

namespace {

struct SpecialCase {
  const char* fen;
  int score;
};

TEST(EvalEndgames, SpecialScores) {
  const SpecialCase cases[] = {
      // Rook or queen against a bare king: own king central, lone king on the edge.
      {"k7/8/8/8/3K4/8/8/7R w - - 0 1", 9600 + 6 - 0},
      {"8/8/8/4k3/8/2K5/8/7R w - - 0 1", 9600 + 4 - 12},
      {"7r/8/8/8/3k4/8/8/K7 b - - 0 1", -9600 + 0 - 6},
      {"7k/8/8/8/8/2KQ4/8/8 b - - 0 1", 9600 + 4 - 0},
      // King and pawn against king.
      {"8/8/8/8/8/k7/4P3/4K3 w - - 0 1", 192},
      {"8/8/8/8/k3P3/8/8/4K3 b - - 0 1", 202},
      {"8/4P3/8/8/8/8/k7/4K3 b - - 0 1", 292},
      {"7k/8/8/8/8/8/4p3/K7 w - - 0 1", -292},
      {"7k/8/8/8/8/4p3/8/K7 w - - 0 1", -252},
      {"7k/8/8/4p3/8/8/8/K7 w - - 0 1", -202},
      // Bishop and knight: the corner of the bishop's colour.
      {"k7/8/8/8/4B3/3KN3/8/8 b - - 0 1", 9600 + 5},
      {"8/8/8/8/4B3/3KN3/8/7k b - - 0 1", 9600 + 5},
      {"1k6/8/8/8/4B3/3KN3/8/8 w - - 0 1", 9600 + 5 - 2 - 20},
      {"8/8/8/8/4B3/3KN3/8/k7 w - - 0 1", 9600 + 5 - 20 * 7},
      {"8/8/3kn3/4b3/8/8/8/7K w - - 0 1", -9600 + 0 - 5 + 20 * 7},
      // Two bishops.
      {"k7/8/8/8/8/3KBB2/8/8 b - - 0 1", 9600 + 5},
      // Rook's pawn with the wrong bishop: a draw when the lone king is near.
      {"k7/8/8/8/P7/8/8/2B1K3 w - - 0 1", 0},
      {"k7/8/8/8/P7/8/8/2B1K3 b - - 0 1", 0},
      {"k7/8/8/8/P7/8/8/1B2K3 w - - 0 1", 4800 + 8 * 9 + 3},
      {"7k/8/8/8/8/8/P7/2B1K3 w - - 0 1", 4800 + 8 * 1 + 3},
      // Five squares from the promotion square: only in time with Black to move.
      {"8/8/8/8/P7/5k2/8/2B4K w - - 0 1", 4800 + 8 * 9 + 0 - 2 * 4},
      {"8/8/8/8/P7/5k2/8/2B4K b - - 0 1", 0},
      {"k7/8/8/8/8/8/7P/2B1K3 w - - 0 1", 4800 + 8 * 1 + 3},
      {"7k/8/8/8/8/8/7P/1B2K3 w - - 0 1", 0},
      {"4k3/1b6/8/p7/8/8/8/1K6 w - - 0 1", 0},
      {"4k3/2b5/8/p7/8/8/8/1K6 w - - 0 1", -(4800 + 8 * 9) + 2 - 3},
      // A pawn and another unit.
      {"k7/8/8/8/3P4/8/2N5/4K3 w - - 0 1", 4800 + 8 * 9 + 3},
      {"k7/8/8/4P3/3P4/8/8/4K3 w - - 0 1", 4800 + 8 * 9 + 3},
      // Nothing to win.
      {"k7/8/8/8/8/8/8/1NN1K3 w - - 0 1", 0},
      {"k7/8/3nn3/8/8/8/8/4K3 w - - 0 1", 0},
      {"k7/8/3b4/8/8/8/8/1N2K3 w - - 0 1", 0},
      {"k7/8/3b4/8/8/8/8/1B2K3 w - - 0 1", 0},
      {"k7/8/3n4/8/8/8/8/1N2K3 w - - 0 1", 0},
      {"k7/7r/8/8/8/8/1R6/4K3 w - - 0 1", 0},
  };
  for (const SpecialCase& c : cases) {
    EvalWorkspace ws;
    EvalTrace trace;
    bool settled = false;
    EXPECT_EQ(evaluateRecorded(ws, parseFen(c.fen), trace, settled), c.score) << c.fen;
    EXPECT_TRUE(settled) << c.fen;
  }
}

TEST(EvalEndgames, NotRecognised) {
  const char* const fens[] = {
      "k7/8/8/8/8/8/8/1N2K3 w - - 0 1",    // a lone minor piece
      "k7/8/3b4/8/8/8/1R6/4K3 w - - 0 1",  // rook against bishop
      "k7/p7/8/8/8/8/8/1N2K3 w - - 0 1",   // knight against pawn
      "k7/p7/8/8/8/8/P7/4K3 w - - 0 1",    // pawn against pawn
      "k7/8/8/8/8/8/1N5r/4K3 w - - 0 1",   // rook against knight
      "k7/8/8/8/8/8/8/1NNNK3 w - - 0 1",   // three units
  };
  for (const char* fen : fens) {
    EvalWorkspace ws;
    EvalTrace trace;
    bool settled = true;
    evaluateRecorded(ws, parseFen(fen), trace, settled);
    EXPECT_FALSE(settled) << fen;
  }
}

struct ScaleCase {
  const char* fen;
  int factor;
};

TEST(EvalEndgames, ScaleFactorShrinksTheBlend) {
  const ScaleCase cases[] = {
      {"k7/8/3b4/8/8/8/1R6/4K3 w - - 0 1", 4},            // rook against bishop
      {"k7/8/3n4/8/8/8/1R6/4K3 w - - 0 1", 4},            // rook against knight
      {"k7/8/8/8/8/8/8/1N2K3 w - - 0 1", 1},              // a lone knight
      {"k7/7r/8/8/4P3/8/1R6/4K3 w - - 0 1", 23},          // rook and pawn against rook
      {"4kb2/p7/1p6/8/8/1P6/P1P1B3/4K3 w - - 0 1", 13},   // opposite bishops and pawns
      {"4kb2/p4r2/1p6/8/8/1P6/P3BR2/4K3 w - - 0 1", 29},  // ... with rooks
      {"4kb2/8/8/8/8/1P6/4B3/4K3 w - - 0 1", 13},         // ... a pawn up: stays 13
      {"4k3/8/8/3b4/8/1P6/4B3/4K3 w - - 0 1", 23},        // a pawn up, same-coloured bishops
      {"k7/7r/8/8/8/8/1Q6/4K3 w - - 0 1", 32},            // queen against rook
      {"4k3/1r6/8/8/8/3B4/8/K7 w - - 0 1", 4},            // Black's rook against a bishop
      {"4k3/1r6/8/8/8/3Q4/8/K7 w - - 0 1", 32},
  };
  for (const ScaleCase& c : cases) {
    EvalWorkspace ws;
    EvalTrace trace;
    bool settled = true;
    const int score = evaluateRecorded(ws, parseFen(c.fen), trace, settled);
    ASSERT_FALSE(settled) << c.fen;
    const int w = ws.endgameWeight;
    const int blended = ((1000 - w) * trace.totalMg + w * trace.totalEg) / 1000;
    ASSERT_NE(blended, 0) << c.fen;
    EXPECT_EQ(scaleFactor(ws, blended), c.factor) << c.fen;
    EXPECT_EQ(score, blended * c.factor / 32) << c.fen;
    // The board-only form the network's scores go through agrees.
    MaterialCache cache;
    clearMaterialCache(cache);
    EXPECT_EQ(drawishScaleFactor(cache, parseFen(c.fen), blended), c.factor) << c.fen;
  }
}

TEST(EvalEndgames, ScaleFactorNeedsTheStrongerSideToBeAhead) {
  EvalWorkspace ws;
  evaluate(ws, parseFen("k7/8/3b4/8/8/8/1R6/4K3 w - - 0 1"));
  EXPECT_EQ(scaleFactor(ws, 1), 4);
  EXPECT_EQ(scaleFactor(ws, 0), 32);
  EXPECT_EQ(scaleFactor(ws, -1), 32);
}

// The endings the network leaves to the classical evaluation.
TEST(EvalEndgames, SpecialEndgamesAreRecognisedFromTheBoard) {
  const struct {
    const char* fen;
    bool special;
  } cases[] = {
      {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", true},                // rook against a bare king
      {"8/8/8/3k4/8/8/8/Q3K3 b - - 0 1", true},                // a queen, Black to move
      {"8/8/8/8/8/k7/4P3/4K3 b - - 0 1", true},                // king and pawn
      {"8/8/3n4/3k4/8/8/3N4/4K3 w - - 0 1", true},             // a knight each
      {"k7/8/3b4/8/8/8/1R6/4K3 w - - 0 1", false},             // rook against bishop
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", false},  // pawns only
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false},
  };
  MaterialCache cache;
  clearMaterialCache(cache);
  for (const auto& c : cases) EXPECT_EQ(hasSpecialEndgame(cache, parseFen(c.fen)), c.special) << c.fen;
}

}  // namespace
