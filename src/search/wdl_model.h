// Win, draw and loss chances of a score, for UCI_ShowWDL. The model is fitted
// to Korvane's own games by train/fit_wdl.py (its recipe is in the README):
//
//   win  = 1 / (1 + exp((a - s) / b)),  loss = 1 / (1 + exp((a + s) / b)),
//   draw = 1 - win - loss,
//
// with s the score in centipawns for the side to move and a, b quadratics in
// m, the material left (pawn 1, minor 3, rook 5, queen 9) over the 78 of the
// start, clamped to 4..78.
#pragma once

#include <cstdint>

#include "board/board.h"

// Fitted to 840,138 positions of self-play at 5,000 nodes a move with the
// default network (train/fit_wdl.py).
constexpr double WDL_A[3] = {609.4, -1415.9, 940.0};
constexpr double WDL_B[3] = {319.2, -746.4, 589.1};
constexpr int WDL_FULL_MATERIAL = 78;
constexpr int WDL_LEAST_MATERIAL = 4;

// UCI_ShowWDL: info lines with a score also carry its chances.
extern bool showWdl;

struct WinDrawLoss {
  int win, draw, loss;  // per mille, summing to 1000
};

// Both sides' material in the model's units.
int wdlMaterial(const Board& board);

// The chances of a score in centipawns for the side to move at this material.
WinDrawLoss wdlOfCentipawns(int centipawns, int material);

// The chances of a search score (internal units) as the info line reports it:
// mates and tablebase results are certain; at a tablebase root a cursed win
// or blessed loss is a draw, and one the fifty-move rule may yet decide is
// taken as scored.
WinDrawLoss wdlOfScore(int score, int material, int32_t tbRootValue, bool tbRootHit);
