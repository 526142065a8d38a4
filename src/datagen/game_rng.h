// The random numbers of one self-play game: a SplitMix64 stream whose state
// comes from the run's seed and the game's index alone, so that a game is the
// same whichever worker plays it.
#pragma once

#include <cstdint>

struct GameRng {
  uint64_t state;

  GameRng(uint64_t seed, uint64_t gameIndex) : state(mix(seed ^ 0x6a09e667f3bcc909ULL) + mix(gameIndex)) {}

  static uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  uint64_t next() { return mix(state += 0x9e3779b97f4a7c15ULL); }
  // Uniform in [0, n) for n > 0 (the bias of the remainder is negligible for small n).
  uint32_t below(uint32_t n) { return uint32_t(next() % n); }
};
