// Bit counting and scanning, and the vector search for a list's best score:
// the only place that knows which instruction set the program is built for.
// The AVX2 program gets POPCNT, TZCNT, BLSR and SSE4.1 from the compiler
// flags; the generic one uses the portable forms below.
#pragma once

#include <cstdint>

#if defined(__SSE4_1__)
#include <immintrin.h>
#endif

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
  static const int index64[64] = {0,  47, 1,  56, 48, 27, 2,  60, 57, 49, 41, 37, 28, 16, 3,  61,
                                  54, 58, 35, 52, 50, 42, 21, 44, 38, 32, 29, 23, 17, 11, 4,  62,
                                  46, 55, 26, 59, 40, 36, 15, 53, 34, 51, 20, 43, 31, 22, 10, 45,
                                  25, 39, 14, 33, 19, 30, 9,  24, 13, 18, 8,  12, 7,  6,  5,  63};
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

// Asks for every cache line of an object of up to two lines' size, which
// may straddle three of them.
template <unsigned BYTES>
inline void prefetchObject(const void* object) {
  static_assert(BYTES > 64 && BYTES <= 128, "an object of more than one and at most two lines");
  const char* first = static_cast<const char*>(object);
  prefetchAddress(first);
  prefetchAddress(first + 64);
  prefetchAddress(first + BYTES - 1);
}

// firstHighestIndex may read this many entries past the last one it counts.
constexpr int HIGHEST_ENTRY_OVERREAD = 15;

// Position of the first of the highest values among values[0 .. count-1];
// count must be 1 to 256.
//
// With SSE4.1, eight entries at a time go through PHMINPOSUW, which yields
// the lowest unsigned value of its eight lanes and the first lane holding it:
// flipping all bits but the sign turns the highest signed value into the
// lowest unsigned one. Lanes at or past count are raised to the top so that
// they never win, but they are read: the array must extend
// HIGHEST_ENTRY_OVERREAD entries beyond count. The first sixteen entries take
// no loop, as most lists are no longer.
inline int firstHighestIndex(const int16_t* values, int count) {
#if defined(__SSE4_1__)
  const __m128i flip = _mm_set1_epi16(0x7FFF);
  const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  // The lowest flipped value of the eight entries from base below, its lane above.
  auto block = [&](int base) {
    __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + base)), flip);
    v = _mm_or_si128(v, _mm_cmpgt_epi16(lanes, _mm_set1_epi16(int16_t(count - base - 1))));
    return unsigned(_mm_cvtsi128_si32(_mm_minpos_epu16(v)));
  };
  // Each block's winner as (flipped value, position), compared as one number so
  // that the lower position breaks a tie; the choice needs no branch.
  auto entry = [&](int base) {
    const unsigned found = block(base);
    return (found & 0xFFFF) << 8 | unsigned(base + int(found >> 16));
  };
  unsigned best = entry(0);
  const unsigned second = entry(8);
  best = second < best ? second : best;
  for (int base = 16; base < count; base += 8) {
    const unsigned next = entry(base);
    best = next < best ? next : best;
  }
  return int(best & 0xFF);
#else
  // One pass the compiler turns into vector code: each value is widened with
  // its inverted position below it, so the largest key is the highest value
  // nearest the front.
  int32_t best = INT32_MIN;
  for (int i = 0; i < count; ++i) {
    const int32_t key = int32_t((uint32_t(uint16_t(values[i])) << 16) | uint32_t(0xFFFF - i));
    best = key > best ? key : best;
  }
  return 0xFFFF - (best & 0xFFFF);
#endif
}
