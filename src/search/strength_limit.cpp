#include "search/strength_limit.h"

#include <algorithm>
#include <cmath>

#include "eval/eval_params.h"
#include "search/search_params.h"

StrengthOptions strengthOptions;
SearchStrength searchStrength;

namespace {

// The Elo mapping, in one place: from its value at the lowest Elo, the node
// budget doubles every ELO_PER_NODE_DOUBLING points, the noise spread halves
// every ELO_PER_NOISE_HALVING and the margin every ELO_PER_MARGIN_HALVING.
// The scale is meant to match Stockfish 15.1's UCI_Elo at 10+0.1; these
// numbers are a first guess that games against it will move.
constexpr double NODES_AT_MIN_ELO = 400;
constexpr double ELO_PER_NODE_DOUBLING = 100;
constexpr double NOISE_AT_MIN_ELO = 2.5 * UNITS_PER_PAWN;  // internal units
constexpr double ELO_PER_NOISE_HALVING = 240;
constexpr double MARGIN_AT_MIN_ELO = 3 * UNITS_PER_PAWN;
constexpr double ELO_PER_MARGIN_HALVING = 420;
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

// A value at the lowest Elo that doubles (or halves, for a negative step) every eloPerDoubling points.
double scaled(double atMinElo, double eloPerDoubling, int elo) {
  return atMinElo * std::exp2((elo - STRENGTH_MIN_ELO) / eloPerDoubling);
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
  StrengthLimit limit;
  limit.nodes = uint64_t(scaled(NODES_AT_MIN_ELO, ELO_PER_NODE_DOUBLING, elo));
  limit.noiseSpread = int(scaled(NOISE_AT_MIN_ELO, -ELO_PER_NOISE_HALVING, elo));
  limit.margin = int(scaled(MARGIN_AT_MIN_ELO, -ELO_PER_MARGIN_HALVING, elo));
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
