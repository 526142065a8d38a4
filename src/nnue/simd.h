// The two loops of the network's arithmetic, once with AVX2 and once in
// portable code that gives the same integers: the accumulator update (16-bit
// lanes, wrapping) and the output layer's squared clipped activations.
// nnue_simd names the one the program uses; the portable one is compiled in
// every build, so that a test can set the two side by side.
#pragma once

#include <cstdint>

#ifdef __AVX2__
#include <immintrin.h>
#endif

// Rows are n 16-bit values, n a multiple of 64, every row 64-byte aligned.
namespace nnue_portable {

// out = in + each added row - each removed row, lane by lane modulo 2^16.
// out may be in.
inline void addSub(int16_t* out, const int16_t* in, const int16_t* const* added, int addCount,
                   const int16_t* const* removed, int removeCount, int n) {
  // A block of lanes at a time in a local array, each row one plain loop
  // over it: the form the compiler turns into vector code.
  constexpr int BLOCK = 64;
  for (int i = 0; i < n; i += BLOCK) {
    uint16_t v[BLOCK];
    for (int j = 0; j < BLOCK; ++j) v[j] = uint16_t(in[i + j]);
    for (int k = 0; k < addCount; ++k) {
      const int16_t* row = added[k] + i;
      for (int j = 0; j < BLOCK; ++j) v[j] = uint16_t(v[j] + uint16_t(row[j]));
    }
    for (int k = 0; k < removeCount; ++k) {
      const int16_t* row = removed[k] + i;
      for (int j = 0; j < BLOCK; ++j) v[j] = uint16_t(v[j] - uint16_t(row[j]));
    }
    for (int j = 0; j < BLOCK; ++j) out[i + j] = int16_t(v[j]);
  }
}

// Sum over i of c * (c * w[i]) with c = clamp(acc[i], 0, 255); c * w[i] is
// taken in 16 bits (it fits: |w| <= 127) and the sum wraps modulo 2^32.
inline int32_t screluDot(const int16_t* acc, const int16_t* w, int n) {
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int c = acc[i] < 0 ? 0 : acc[i] > 255 ? 255 : acc[i];
    const int16_t product = int16_t(c * w[i]);
    sum += uint32_t(c * product);
  }
  return int32_t(sum);
}

}  // namespace nnue_portable

#ifdef __AVX2__
namespace nnue_avx2 {

inline void addSub(int16_t* out, const int16_t* in, const int16_t* const* added, int addCount,
                   const int16_t* const* removed, int removeCount, int n) {
  // Four registers of 16 lanes at a time, each row read once per block.
  for (int i = 0; i < n; i += 64) {
    __m256i v0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i));
    __m256i v1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i + 16));
    __m256i v2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i + 32));
    __m256i v3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(in + i + 48));
    for (int k = 0; k < addCount; ++k) {
      const int16_t* r = added[k] + i;
      v0 = _mm256_add_epi16(v0, _mm256_load_si256(reinterpret_cast<const __m256i*>(r)));
      v1 = _mm256_add_epi16(v1, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 16)));
      v2 = _mm256_add_epi16(v2, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 32)));
      v3 = _mm256_add_epi16(v3, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 48)));
    }
    for (int k = 0; k < removeCount; ++k) {
      const int16_t* r = removed[k] + i;
      v0 = _mm256_sub_epi16(v0, _mm256_load_si256(reinterpret_cast<const __m256i*>(r)));
      v1 = _mm256_sub_epi16(v1, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 16)));
      v2 = _mm256_sub_epi16(v2, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 32)));
      v3 = _mm256_sub_epi16(v3, _mm256_load_si256(reinterpret_cast<const __m256i*>(r + 48)));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i), v0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 16), v1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 32), v2);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out + i + 48), v3);
  }
}

inline int32_t screluDot(const int16_t* acc, const int16_t* w, int n) {
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(255);
  __m256i sum0 = _mm256_setzero_si256(), sum1 = _mm256_setzero_si256();
  for (int i = 0; i < n; i += 32) {
    const __m256i c0 =
        _mm256_min_epi16(_mm256_max_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(acc + i)), zero), top);
    const __m256i c1 = _mm256_min_epi16(
        _mm256_max_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(acc + i + 16)), zero), top);
    const __m256i p0 = _mm256_mullo_epi16(c0, _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i)));
    const __m256i p1 = _mm256_mullo_epi16(c1, _mm256_load_si256(reinterpret_cast<const __m256i*>(w + i + 16)));
    sum0 = _mm256_add_epi32(sum0, _mm256_madd_epi16(c0, p0));
    sum1 = _mm256_add_epi32(sum1, _mm256_madd_epi16(c1, p1));
  }
  const __m256i s = _mm256_add_epi32(sum0, sum1);
  __m128i x = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
  x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
  return _mm_cvtsi128_si32(x);
}

}  // namespace nnue_avx2
namespace nnue_simd = nnue_avx2;
#else
namespace nnue_simd = nnue_portable;
#endif
