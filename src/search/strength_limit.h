// Playing at a chosen strength (UCI_LimitStrength with UCI_Elo, or Skill
// Level): a target Elo gives a node budget per move, the spread of the noise
// added to the scores of the root lines and the largest loss a chosen line
// may have against the best one. A limited search searches several root lines
// within the budget; then a line is chosen among them by score plus noise,
// from a generator seeded once per game and advanced once per move.
#pragma once

#include <cstdint>

// The Elo scale of UCI_Elo and the levels of Skill Level.
constexpr int STRENGTH_MIN_ELO = 1320;
constexpr int STRENGTH_MAX_ELO = 2800;
constexpr int SKILL_LEVEL_MAX = 20;  // full strength: no limit

// The options as the client set them.
struct StrengthOptions {
  bool limitStrength = false;  // UCI_LimitStrength
  int elo = STRENGTH_MAX_ELO;  // UCI_Elo
  int skillLevel = SKILL_LEVEL_MAX;
};
extern StrengthOptions strengthOptions;

// The Elo the engine plays at: UCI_Elo when the limit is on, else the Skill
// Level's Elo below level 20; 0 for full strength.
int targetElo(const StrengthOptions& options);
int skillLevelElo(int level);

// What a target Elo means for one move.
struct StrengthLimit {
  uint64_t nodes;       // node budget of the search; 0 = none
  int lines;            // root lines searched, to choose among
  int noiseSpread;      // noise added to a line's score: uniform in [0, noiseSpread), internal units
  int margin;           // no line chosen more than this below the best, internal units
  double waitFraction;  // under a clock, answer no earlier than this share of the move's allotment
};
StrengthLimit strengthLimitFor(int elo);

// The settings of the current search, set at its start: active only when
// the engine plays below full strength.
struct SearchStrength {
  bool active = false;
  StrengthLimit limit{};
  uint64_t seed = 0;  // this move's draw from the game's generator
};
extern SearchStrength searchStrength;

// The game's generator: back to its fixed start at ucinewgame, and one step
// per limited search.
void resetStrengthSeed();
uint64_t nextStrengthSeed();

// The line to play among count lines, scores[0] being the search's best line
// (scores for the side to move, internal units). The best line is taken when
// the root is decided (rootDecided: a tablebase win or loss at the root) or
// its score is (a mate, a tablebase result or a clear win); no line that
// loses a mate or a tablebase result, or that falls more than the margin
// below the best, is chosen.
int chooseStrengthLine(const int* scores, int count, const StrengthLimit& limit, bool rootDecided, uint64_t seed);
