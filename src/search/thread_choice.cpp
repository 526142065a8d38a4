#include "search/thread_choice.h"

#include <algorithm>
#include <cstdint>

namespace {

// The weight of the worst score: a shallower thread that found a much better
// score still counts, and the worst result still counts a little.
constexpr int VOTE_BASE = 20;

}  // namespace

int chooseThreadResult(const ThreadResult* results, int count, int minDepth) {
  auto holdsMove = [minDepth](const ThreadResult& r) {
    return r.move != MOVE_NONE && r.depth > 0 && (r.depth >= minDepth || r.score >= MATE_BOUND);
  };
  int worst = MATE_SCORE;
  for (int i = 0; i < count; ++i)
    if (holdsMove(results[i])) worst = std::min(worst, results[i].score);

  // The votes of a move, summed over the results that hold it.
  auto votes = [&](Move move) {
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
      if (holdsMove(results[i]) && results[i].move == move)
        sum += int64_t(results[i].score - worst + VOTE_BASE) * results[i].depth;
    return sum;
  };

  int best = 0;
  for (int i = 0; i < count; ++i) {
    if (!holdsMove(results[i])) continue;
    if (!holdsMove(results[best])) {
      best = i;
      continue;
    }
    const ThreadResult& b = results[best];
    const ThreadResult& c = results[i];
    if (b.score >= MATE_BOUND || c.score >= MATE_BOUND) {
      if (c.score > b.score) best = i;
      continue;
    }
    if (c.move == b.move) {
      if (best != 0 && c.depth > b.depth) best = i;
      continue;
    }
    if (votes(c.move) > votes(b.move)) best = i;
  }
  return best;
}
