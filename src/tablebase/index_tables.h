// The fixed tables of position indexing, each built at compile time from the
// rule that defines it (squares s with rank r = s >> 3 and file f = s & 7).
#pragma once

#include <array>
#include <cstdint>

namespace index_tables_detail {

constexpr int rankOf(int s) { return s >> 3; }
constexpr int fileOf(int s) { return s & 7; }
constexpr bool adjacentOrEqual(int a, int b) {
  const int dr = rankOf(a) - rankOf(b), df = fileOf(a) - fileOf(b);
  return dr >= -1 && dr <= 1 && df >= -1 && df <= 1;
}

// Files e..h onto d..a, ranks 5..8 onto 4..1, then rank and file swapped if
// rank > file: off-diagonal b1 c1 d1 c2 d2 d3 are 0..5, a1 b2 c3 d4 are 6..9.
constexpr std::array<int8_t, 64> buildKingTriangleClass() {
  constexpr int8_t reduced[4][4] = {{6, 0, 1, 2}, {-1, 7, 3, 4}, {-1, -1, 8, 5}, {-1, -1, -1, 9}};
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    int r = rankOf(s), f = fileOf(s);
    if (f > 3) f = 7 - f;
    if (r > 3) r = 7 - r;
    if (r > f) {
      const int x = r;
      r = f;
      f = x;
    }
    t[s] = reduced[r][f];
  }
  return t;
}

constexpr std::array<int8_t, 64> buildDiagonalSide() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = rankOf(s) == fileOf(s) ? 0 : (rankOf(s) > fileOf(s) ? 1 : -1);
  return t;
}

constexpr std::array<int8_t, 64> buildDiagonalIndex() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    const int r = rankOf(s), f = fileOf(s);
    t[s] = static_cast<int8_t>(r == f ? r : (r + f == 7 ? 8 + r : 0));
  }
  return t;
}

constexpr std::array<int8_t, 64> buildTriangleSquareIndex() {
  std::array<int8_t, 64> t{};
  int next = 0;
  for (int s = 0; s < 64; ++s)
    if (fileOf(s) > rankOf(s)) t[s] = static_cast<int8_t>(next++);
  for (int s = 0; s < 64; ++s) {
    const int r = rankOf(s), f = fileOf(s);
    if (r > f) t[s] = t[f * 8 + r];
    if (r == f) t[s] = static_cast<int8_t>(28 + r);
  }
  return t;
}

constexpr std::array<int8_t, 64> buildTranspose() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) t[s] = static_cast<int8_t>(fileOf(s) * 8 + rankOf(s));
  return t;
}

// First-king squares standing for the ten triangle classes: b1 c1 d1 c2 d2 d3 a1 b2 c3 d4.
constexpr int REPRESENTATIVE_KING[10] = {1, 2, 3, 10, 11, 19, 0, 9, 18, 27};

constexpr std::array<std::array<int16_t, 64>, 10> buildKingPairSlot() {
  std::array<std::array<int16_t, 64>, 10> t{};
  for (auto& row : t)
    for (auto& v : row) v = -1;
  int next = 0;
  for (int c = 0; c < 10; ++c) {
    const int k = REPRESENTATIVE_KING[c];
    for (int s = 0; s < 64; ++s) {
      if (adjacentOrEqual(k, s)) continue;
      if (c >= 6 && rankOf(s) >= fileOf(s)) continue;
      t[c][s] = static_cast<int16_t>(next++);
    }
  }
  // With the first king on the diagonal, second kings on the diagonal come last.
  for (int c = 6; c < 10; ++c) {
    const int k = REPRESENTATIVE_KING[c];
    for (int s = 0; s < 64; ++s)
      if (rankOf(s) == fileOf(s) && !adjacentOrEqual(k, s)) t[c][s] = static_cast<int16_t>(next++);
  }
  return t;
}

constexpr std::array<int8_t, 64> buildLeadingPawnOrder() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    const int r = rankOf(s), f = fileOf(s);
    if (r == 0 || r == 7) continue;
    const int k = r - 1;
    t[s] = static_cast<int8_t>(f < 4 ? 47 - 12 * f - 2 * k : 46 - 12 * (7 - f) - 2 * k);
  }
  return t;
}

constexpr std::array<int8_t, 64> buildPawnFileRankIndex() {
  std::array<int8_t, 64> t{};
  for (int s = 0; s < 64; ++s) {
    const int r = rankOf(s), f = fileOf(s);
    if (r == 0 || r == 7) continue;
    t[s] = static_cast<int8_t>(6 * (f < 7 - f ? f : 7 - f) + (r - 1));
  }
  return t;
}

}  // namespace index_tables_detail

inline constexpr std::array<int8_t, 64> kingTriangleClass = index_tables_detail::buildKingTriangleClass();
inline constexpr std::array<int8_t, 64> diagonalSide = index_tables_detail::buildDiagonalSide();
inline constexpr std::array<int8_t, 64> diagonalIndex = index_tables_detail::buildDiagonalIndex();
inline constexpr std::array<int8_t, 64> triangleSquareIndex = index_tables_detail::buildTriangleSquareIndex();
inline constexpr std::array<int8_t, 64> transpose = index_tables_detail::buildTranspose();
inline constexpr std::array<std::array<int16_t, 64>, 10> kingPairSlot = index_tables_detail::buildKingPairSlot();
inline constexpr std::array<int8_t, 64> leadingPawnOrder = index_tables_detail::buildLeadingPawnOrder();
inline constexpr std::array<int8_t, 64> pawnFileRankIndex = index_tables_detail::buildPawnFileRankIndex();
inline constexpr std::array<int8_t, 8> fileSection = {0, 1, 2, 3, 3, 2, 1, 0};
// Positions of the leading group, by encoding kind (0 and 2 are used).
inline constexpr std::array<int32_t, 3> leadingGroupSize = {31332, 28056, 462};
