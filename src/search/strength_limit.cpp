#include "search/strength_limit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "eval/eval_params.h"
#include "search/search_params.h"

StrengthOptions strengthOptions;
SearchStrength searchStrength;

namespace {

// The Elo mapping, in one place: a row per calibrated level, measured in
// games at 10+0.1 against Stockfish 15.1 limited to the same UCI_Elo (see
// the README); between two rows the node budget is interpolated in its
// logarithm, the rest linearly. Up to the middle of the scale the engine
// searches several lines and chooses among them with noise; above it, one
// line (searching more lines would cost more than the levels there allow)
// within a node budget; the top row has no budget: full strength.
struct LevelRow {
  int elo;
  double nodes;   // 0: no budget
  double lines;   // root lines searched and chosen among
  double noise;   // spread of the noise, pawns
  double margin;  // the largest loss a chosen line may have, pawns
};
constexpr LevelRow LEVELS[] = {
    {1320, 400, 4, 2.75, 3.5},      //
    {1600, 1800, 4, 1.625, 2.375},  //
    {1900, 14500, 4, 0.5, 1.2},     //
    {2200, 70000, 1, 0, 0},         //
    {2500, 540000, 1, 0, 0},        //
    {STRENGTH_MAX_ELO, 0, 1, 0, 0},
};
// The top row's budget in the interpolation towards it.
constexpr double TOP_NODES = 4000000;
constexpr double WAIT_FRACTION = 0.5;

// From this score on the side to move is clearly winning: the best move is played.
constexpr int CLEAR_WIN_SCORE = 5 * UNITS_PER_PAWN;

constexpr uint64_t GAME_SEED = 0x6b6f7276616e6531ULL;
constexpr uint64_t SEED_STEP = 0x9e3779b97f4a7c15ULL;

uint64_t gameState = GAME_SEED;

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

int skillLevelElo(int level) {
  level = std::clamp(level, 0, SKILL_LEVEL_MAX);
  return STRENGTH_MIN_ELO + level * (STRENGTH_MAX_ELO - STRENGTH_MIN_ELO) / SKILL_LEVEL_MAX;
}

int targetElo(const StrengthOptions& options) {
  if (options.limitStrength) return std::clamp(options.elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO);
  if (options.skillLevel < SKILL_LEVEL_MAX) return skillLevelElo(options.skillLevel);
  return 0;
}

StrengthLimit strengthLimitFor(int elo) {
  elo = std::clamp(elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO);
  size_t upper = 1;
  while (upper + 1 < std::size(LEVELS) && LEVELS[upper].elo < elo) ++upper;
  const LevelRow& a = LEVELS[upper - 1];
  const LevelRow& b = LEVELS[upper];
  const double t = double(elo - a.elo) / (b.elo - a.elo);
  const auto lerp = [t](double x, double y) { return x * (1 - t) + y * t; };  // exact at both rows
  const double nodesA = a.nodes > 0 ? a.nodes : TOP_NODES, nodesB = b.nodes > 0 ? b.nodes : TOP_NODES;
  StrengthLimit limit;
  limit.nodes = elo == STRENGTH_MAX_ELO && b.nodes == 0
                    ? 0
                    : uint64_t(std::llround(std::exp(lerp(std::log(nodesA), std::log(nodesB)))));
  limit.lines = int(std::lround(lerp(a.lines, b.lines)));
  limit.noiseSpread = int(std::lround(lerp(a.noise, b.noise) * UNITS_PER_PAWN));
  limit.margin = int(std::lround(lerp(a.margin, b.margin) * UNITS_PER_PAWN));
  limit.waitFraction = WAIT_FRACTION;
  return limit;
}

void resetStrengthSeed() { gameState = GAME_SEED; }

uint64_t nextStrengthSeed() {
  gameState += SEED_STEP;
  return mix(gameState);
}

int chooseStrengthLine(const int* scores, int count, const StrengthLimit& limit, bool rootDecided, uint64_t seed) {
  if (count < 2) return 0;
  const int best = *std::max_element(scores, scores + count);
  if (rootDecided || best >= CLEAR_WIN_SCORE || best <= -DECISIVE_SCORE) return 0;
  int chosen = 0;
  int64_t chosenValue = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const bool losing = scores[i] <= -DECISIVE_SCORE || scores[i] < best - limit.margin;
    const int64_t noise =
        limit.noiseSpread > 0 ? int64_t(mix(seed + uint64_t(i + 1) * SEED_STEP) % uint64_t(limit.noiseSpread)) : 0;
    const int64_t value = int64_t(scores[i]) - best + noise;
    if ((i == 0 || !losing) && value > chosenValue) {
      chosen = i;
      chosenValue = value;
    }
  }
  return chosen;
}
