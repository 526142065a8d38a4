#include "search/wdl_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/bitops.h"
#include "eval/eval_params.h"
#include "search/thread_data.h"

bool showWdl = false;

namespace {

constexpr int MATERIAL_UNITS[5] = {1, 3, 3, 5, 9};  // pawn .. queen
// A root tablebase value this large is a win the fifty-move rule keeps.
constexpr int32_t TB_ROOT_CERTAIN = 16000;
// And this small a cursed win or blessed loss: a draw under the rule.
constexpr int32_t TB_ROOT_CURSED = 2;

constexpr WinDrawLoss WIN{1000, 0, 0}, DRAW{0, 1000, 0}, LOSS{0, 0, 1000};

double logistic(double x) { return 1.0 / (1.0 + std::exp(std::clamp(x, -60.0, 60.0))); }

}  // namespace

int wdlMaterial(const Board& board) {
  int material = 0;
  for (int colour = 0; colour < 2; ++colour)
    for (int type = PAWN; type <= QUEEN; ++type)
      material += MATERIAL_UNITS[type] * popCount(board.pieces[colour][type]);
  return material;
}

WinDrawLoss wdlOfCentipawns(int centipawns, int material) {
  const double m = double(std::clamp(material, WDL_LEAST_MATERIAL, WDL_FULL_MATERIAL)) / WDL_FULL_MATERIAL;
  const double a = WDL_A[0] + WDL_A[1] * m + WDL_A[2] * m * m;
  const double b = WDL_B[0] + WDL_B[1] * m + WDL_B[2] * m * m;
  const int win = int(std::lround(1000 * logistic((a - centipawns) / b)));
  const int loss = int(std::lround(1000 * logistic((a + centipawns) / b)));
  return {win, 1000 - win - loss, loss};
}

WinDrawLoss wdlOfScore(int score, int material, int32_t tbRootValue, bool tbRootHit) {
  if (score > MATE_BOUND - 1) return WIN;
  if (score < -(MATE_BOUND - 1)) return LOSS;
  if (tbRootHit) {
    if (tbRootValue >= TB_ROOT_CERTAIN) return WIN;
    if (tbRootValue <= -TB_ROOT_CERTAIN) return LOSS;
    if (std::abs(tbRootValue) <= TB_ROOT_CURSED) return DRAW;
    // A win or loss the fifty-move rule may yet take away: as scored.
    return wdlOfCentipawns(toCentipawns(tbRootValue + score / 10), material);
  }
  if (score >= TB_WIN_SCORE - MAX_PLY) return WIN;
  if (score <= -(TB_WIN_SCORE - MAX_PLY)) return LOSS;
  return wdlOfCentipawns(toCentipawns(score), material);
}
