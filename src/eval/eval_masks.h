// Square sets and colour-relative shifts shared by the evaluation terms.
#pragma once

#include "board/bitops.h"
#include "board/types.h"

constexpr Bitboard FILE_B = FILE_A << 1, FILE_C = FILE_A << 2, FILE_D = FILE_A << 3, FILE_E = FILE_A << 4,
                   FILE_F = FILE_A << 5, FILE_G = FILE_A << 6;
constexpr Bitboard FILES_A_TO_C = FILE_A | FILE_B | FILE_C, FILES_A_TO_D = FILES_A_TO_C | FILE_D;
constexpr Bitboard FILES_C_TO_E = FILE_C | FILE_D | FILE_E, FILES_C_TO_F = FILES_C_TO_E | FILE_F;
constexpr Bitboard FILES_D_TO_E = FILE_D | FILE_E, FILES_D_TO_F = FILES_D_TO_E | FILE_F;
constexpr Bitboard FILES_F_TO_H = FILE_F | FILE_G | FILE_H, FILES_E_TO_H = FILE_E | FILES_F_TO_H;
constexpr Bitboard CENTRE_FILES = 0x3C3C3C3C3C3C3C3CULL;  // c..f
constexpr Bitboard FLANK_FILES = 0xC3C3C3C3C3C3C3C3ULL;   // a, b, g, h
constexpr Bitboard CENTRE4 = 0x0000001818000000ULL;       // d4, e4, d5, e5
constexpr Bitboard CENTRE12 = 0x0000183C3C180000ULL;      // d3, e3, c4-f4, c5-f5, d6, e6

// The king's wing by its file: three files (d and e form a wing of their own)
// and four.
inline constexpr Bitboard narrowWingMask[8] = {FILES_A_TO_C, FILES_A_TO_C, FILES_A_TO_C, FILES_D_TO_E,
                                               FILES_D_TO_E, FILES_F_TO_H, FILES_F_TO_H, FILES_F_TO_H};
inline constexpr Bitboard wideWingMask[8] = {FILES_A_TO_D, FILES_A_TO_D, FILES_A_TO_D, FILES_C_TO_F,
                                             FILES_C_TO_F, FILES_E_TO_H, FILES_E_TO_H, FILES_E_TO_H};
// Squares where a minor piece can stand as an outpost, for each colour.
inline constexpr Bitboard outpostSquares[2] = {0x00007E7E3C000000ULL, 0x0000003C7E7E0000ULL};

// One rank toward the enemy (up the board for White).
template <int C>
constexpr Bitboard forward(Bitboard b) {
  return C == WHITE ? b << 8 : b >> 8;
}
template <int C>
constexpr Bitboard backward(Bitboard b) {
  return C == WHITE ? b >> 8 : b << 8;
}

template <int C>
constexpr Bitboard pawnAttackSet(Bitboard pawns) {
  return C == WHITE ? ((pawns << 9) & NOT_FILE_A) | ((pawns << 7) & NOT_FILE_H)
                    : ((pawns >> 9) & NOT_FILE_H) | ((pawns >> 7) & NOT_FILE_A);
}

// Every file that holds a square of b, all eight ranks of it.
inline Bitboard fileFill(Bitboard b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return (b & 0xFF) * FILE_A;
}

// One bit per file (bit f for file f) that holds a square of b.
inline int fileSet(Bitboard b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return int(b & 0xFF);
}

// b and every square below (down) or above (up) it, the whole board long.
constexpr Bitboard fillDown(Bitboard b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | (b >> 32);
}
constexpr Bitboard fillUp(Bitboard b) {
  b |= b << 8;
  b |= b << 16;
  return b | (b << 32);
}
// Toward the enemy's side of the board, and toward C's own.
template <int C>
constexpr Bitboard fillForward(Bitboard b) {
  return C == WHITE ? fillUp(b) : fillDown(b);
}
template <int C>
constexpr Bitboard fillBackward(Bitboard b) {
  return C == WHITE ? fillDown(b) : fillUp(b);
}

// The square and the rest of its file in front of it (toward the enemy), and
// the squares of its file behind it.
template <int C>
constexpr Bitboard fileAhead(int square) {
  return (FILE_A << (square & 7)) & (C == WHITE ? ~0ULL << square : ~0ULL >> (63 - square));
}
template <int C>
constexpr Bitboard fileBehind(int square) {
  return (FILE_A << (square & 7)) & ~fileAhead<C>(square);
}

constexpr Bitboard adjacentFiles(Bitboard files) { return ((files << 1) & NOT_FILE_A) | ((files >> 1) & NOT_FILE_H); }
