// Attack sets of every piece: fixed king and knight tables, pawn shifts and
// magic-indexed slider tables whose multipliers are searched at start-up.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/types.h"

struct MagicEntry {
  const Bitboard* attacks;  // first attack set of this square's block
  Bitboard mask;
  Bitboard magic;
  uint32_t shift;  // 64 - index bits
};

constexpr int ATTACK_TABLE_SIZE = 107648;  // 5,248 bishop + 102,400 rook sets

extern Bitboard kingAttacks[64];
extern Bitboard knightAttacks[64];
extern Bitboard rookMasks[64];
extern Bitboard bishopMasks[64];
extern MagicEntry bishopMagics[64];
extern MagicEntry rookMagics[64];
extern const int rookIndexBits[64];
extern const int bishopIndexBits[64];
extern uint8_t cappedDistance[64][64];
extern uint8_t manhattanDistance[64][64];

// State of the magic-search generator (two words), seeded just before use.
void seedMagicGenerator();
// Masks, attack storage, the magic search and the filling of the blocks.
void initAttackTables();
void initDistanceTables();

inline Bitboard bishopAttacks(int square, Bitboard occupancy) {
  const MagicEntry& e = bishopMagics[square];
  return e.attacks[((occupancy & e.mask) * e.magic) >> e.shift];
}

inline Bitboard rookAttacks(int square, Bitboard occupancy) {
  const MagicEntry& e = rookMagics[square];
  return e.attacks[((occupancy & e.mask) * e.magic) >> e.shift];
}

inline Bitboard queenAttacks(int square, Bitboard occupancy) {
  return bishopAttacks(square, occupancy) | rookAttacks(square, occupancy);
}

// Squares attacked by a whole set of pawns of one colour.
inline Bitboard pawnAttacksOf(int colour, Bitboard pawns) {
  return colour == WHITE ? ((pawns << 7) & NOT_FILE_H) | ((pawns << 9) & NOT_FILE_A)
                         : ((pawns >> 9) & NOT_FILE_H) | ((pawns >> 7) & NOT_FILE_A);
}

// Squares from which a pawn of colour attacks square.
inline Bitboard pawnAttackOrigins(int colour, int square) {
  Bitboard bit = squareBit(square);
  return colour == WHITE ? ((bit >> 7) & NOT_FILE_A) | ((bit >> 9) & NOT_FILE_H)
                         : ((bit << 7) & NOT_FILE_H) | ((bit << 9) & 0xFEFEFEFEFEFEFE00ULL);
}

// colour's pieces attacking square, with both colours as occupancy.
inline Bitboard attackersTo(const Board& board, int colour, int square) {
  const Bitboard* p = board.pieces[colour];
  const Bitboard all = allPieces(board);
  return (p[KNIGHT] & knightAttacks[square]) | (p[KING] & kingAttacks[square]) |
         ((p[BISHOP] | p[QUEEN]) & bishopAttacks(square, all)) | ((p[ROOK] | p[QUEEN]) & rookAttacks(square, all)) |
         (p[PAWN] & pawnAttackOrigins(colour, square));
}

// Whether colour's king is attacked: attackersTo's test with early exits,
// cheap leapers first.
inline bool inCheck(const Board& board, int colour) {
  const int square = board.kingSquare[colour];
  const Bitboard* p = board.pieces[colour ^ 1];
  if ((p[KNIGHT] & knightAttacks[square]) || (p[PAWN] & pawnAttackOrigins(colour ^ 1, square)) ||
      (p[KING] & kingAttacks[square]))
    return true;
  const Bitboard all = allPieces(board);
  return ((p[BISHOP] | p[QUEEN]) & bishopAttacks(square, all)) || ((p[ROOK] | p[QUEEN]) & rookAttacks(square, all));
}

// Ray-walking references, used to build and to verify the magic tables.
Bitboard referenceBishopAttacks(int square, Bitboard occupancy);
Bitboard referenceRookAttacks(int square, Bitboard occupancy);
// The occupancy subset of mask selected by the bits of index.
Bitboard occupancySubset(Bitboard mask, uint32_t index);
