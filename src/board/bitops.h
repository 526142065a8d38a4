// Bit counting and scanning: the only place that knows which instruction set
// the program is built for. The AVX2 program gets POPCNT, TZCNT and BLSR from
// the compiler flags; the generic one uses the portable forms below.
#pragma once

#include <cstdint>

#include "board/types.h"

inline int popCount(Bitboard b) {
#if defined(__POPCNT__)
  return __builtin_popcountll(b);
#else
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#endif
}

// Index of the lowest set bit; b must not be empty.
inline int lowestSquare(Bitboard b) {
#if defined(__GNUC__)
  return __builtin_ctzll(b);
#else
  static const int index64[64] = {
      0,  47, 1,  56, 48, 27, 2,  60, 57, 49, 41, 37, 28, 16, 3,  61, 54, 58, 35, 52, 50, 42,
      21, 44, 38, 32, 29, 23, 17, 11, 4,  62, 46, 55, 26, 59, 40, 36, 15, 53, 34, 51, 20, 43,
      31, 22, 10, 45, 25, 39, 14, 33, 19, 30, 9,  24, 13, 18, 8,  12, 7,  6,  5,  63};
  return index64[((b ^ (b - 1)) * 0x03F79D71B4CB0A89ULL) >> 58];
#endif
}

// Index of the highest set bit; b must not be empty.
inline int highestSquare(Bitboard b) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(b);
#else
  int square = 0;
  while (b >>= 1) ++square;
  return square;
#endif
}

// Removes and returns the lowest set bit's index; b must not be empty.
inline int popLowest(Bitboard& b) {
  int square = lowestSquare(b);
  b &= b - 1;
  return square;
}

inline bool moreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }

// Asks for the cache line at address ahead of its use.
inline void prefetchAddress(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}
