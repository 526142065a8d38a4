// Eight floats at a time for the trainer's loops: AVX2 and FMA where the
// build enables them, plain loops (which the compiler vectorises as far as
// the target allows) otherwise. Both give the same results up to the
// rounding of fused multiply-adds.
#pragma once

#include <cstddef>

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace simd {

struct Vec {
  __m256 v;
};

inline Vec load(const float* p) { return {_mm256_loadu_ps(p)}; }
inline void store(float* p, Vec a) { _mm256_storeu_ps(p, a.v); }
inline Vec broadcast(float x) { return {_mm256_set1_ps(x)}; }
inline Vec zero() { return {_mm256_setzero_ps()}; }
inline Vec add(Vec a, Vec b) { return {_mm256_add_ps(a.v, b.v)}; }
inline Vec mul(Vec a, Vec b) { return {_mm256_mul_ps(a.v, b.v)}; }
// a x b + c
inline Vec mulAdd(Vec a, Vec b, Vec c) { return {_mm256_fmadd_ps(a.v, b.v, c.v)}; }
inline Vec clamp01(Vec a) { return {_mm256_min_ps(_mm256_max_ps(a.v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f))}; }
// value where x < 1, 0 elsewhere
inline Vec whereBelowOne(Vec x, Vec value) {
  return {_mm256_and_ps(_mm256_cmp_ps(x.v, _mm256_set1_ps(1.0f), _CMP_LT_OQ), value.v)};
}
inline float sum(Vec a) {
  const __m128 half = _mm_add_ps(_mm256_castps256_ps128(a.v), _mm256_extractf128_ps(a.v, 1));
  const __m128 quarter = _mm_add_ps(half, _mm_movehl_ps(half, half));
  return _mm_cvtss_f32(_mm_add_ss(quarter, _mm_shuffle_ps(quarter, quarter, 1)));
}

}  // namespace simd

#else

namespace simd {

struct Vec {
  float v[8];
};

inline Vec load(const float* p) {
  Vec r;
  for (int i = 0; i < 8; ++i) r.v[i] = p[i];
  return r;
}
inline void store(float* p, Vec a) {
  for (int i = 0; i < 8; ++i) p[i] = a.v[i];
}
inline Vec broadcast(float x) {
  Vec r;
  for (int i = 0; i < 8; ++i) r.v[i] = x;
  return r;
}
inline Vec zero() { return broadcast(0.0f); }
inline Vec add(Vec a, Vec b) {
  for (int i = 0; i < 8; ++i) a.v[i] += b.v[i];
  return a;
}
inline Vec mul(Vec a, Vec b) {
  for (int i = 0; i < 8; ++i) a.v[i] *= b.v[i];
  return a;
}
inline Vec mulAdd(Vec a, Vec b, Vec c) {
  for (int i = 0; i < 8; ++i) c.v[i] += a.v[i] * b.v[i];
  return c;
}
inline Vec clamp01(Vec a) {
  for (int i = 0; i < 8; ++i) a.v[i] = a.v[i] < 0.0f ? 0.0f : a.v[i] > 1.0f ? 1.0f : a.v[i];
  return a;
}
inline Vec whereBelowOne(Vec x, Vec value) {
  for (int i = 0; i < 8; ++i) value.v[i] = x.v[i] < 1.0f ? value.v[i] : 0.0f;
  return value;
}
inline float sum(Vec a) {
  float total = 0.0f;
  for (int i = 0; i < 8; ++i) total += a.v[i];
  return total;
}

}  // namespace simd

#endif
