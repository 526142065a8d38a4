// The numeric tables of the static evaluation and the packed score arithmetic
// its terms share.
//
// A packed score carries a middle-game value in its low 16 bits and an
// end-game value in its high 16 bits: S(mg, eg) = eg * 65536 + mg, wrapping.
// The arithmetic is done on an unsigned 32-bit type so that the wrap-around
// is defined behaviour; the bits are those of the signed value.
#pragma once

#include <cstdint>

#include "board/types.h"

using PackedScore = uint32_t;

constexpr PackedScore S(int mg, int eg) { return uint32_t(eg) * 65536u + uint32_t(mg); }

// Every accumulator starts with both halves at +32768, so sums never carry or
// borrow between the halves while each half stays within -32768..+32767.
constexpr PackedScore PACKED_ORIGIN = 0x80008000u;

// The unbiased halves of an accumulator that started at PACKED_ORIGIN.
constexpr int mgOf(PackedScore acc) { return int(acc & 0xFFFFu) - 32768; }
constexpr int egOf(PackedScore acc) { return int(acc >> 16) - 32768; }
// White's half minus Black's: the biases cancel.
constexpr int mgDifference(PackedScore white, PackedScore black) { return int(white & 0xFFFFu) - int(black & 0xFFFFu); }
constexpr int egDifference(PackedScore white, PackedScore black) { return int(white >> 16) - int(black >> 16); }

constexpr int MG = 0, EG = 1;

// Visible to the compiler so that the material sums fold into constants.
// [phase][pawn..queen]
inline constexpr int materialValues[2][5] = {
    {100, 404, 448, 711, 1368},
    {128, 406, 452, 745, 1458},
};
inline constexpr int phaseWeights[5] = {37, 369, 372, 683, 1561};
// [phase][own type][enemy type]; zero where enemy type >= own type.
inline constexpr int imbalanceWeights[2][5][5] = {
    {
        {0, 0, 0, 0, 0},
        {4, 0, 0, 0, 0},
        {1, -5, 0, 0, 0},
        {0, -1, -18, 0, 0},
        {-1, -18, -14, -6, 0},
    },
    {
        {0, 0, 0, 0, 0},
        {6, 0, 0, 0, 0},
        {4, 0, 0, 0, 0},
        {0, -14, -14, 0, 0},
        {24, 7, 15, 9, 0},
    },
};

// [colour][type][square], built by initEvalTables.
extern PackedScore psqt[2][6][64];
// [knight, bishop, rook, queen, king][count], built by initEvalTables.
constexpr int MOBILITY_KNIGHT = 0, MOBILITY_BISHOP = 1, MOBILITY_ROOK = 2, MOBILITY_QUEEN = 3, MOBILITY_KING = 4;
extern PackedScore mobilityBonus[5][28];

// King safety (middle game only, plain integers).
extern const int shelterWeights[4][8];    // [edge distance][relative rank; 0 = no pawn]
extern const int stormWeights[3][4][8];   // [kind][edge distance][relative rank; 0 = no pawn]
extern const int castlingBonus[3];        // [castling rights still held]
extern const int zoneAttackWeight[5];     // indexed by piece type, knight..queen
extern const int attackerWeight[5];       // indexed by piece type, knight..queen
extern const Bitboard narrowWingMask[8];  // [king file], full files
extern const Bitboard wideWingMask[8];    // [king file], full files

// Pieces and pawns.
extern const Bitboard outpostSquares[2];
extern const PackedScore passedRankBonus[8];
extern const PackedScore passedFileBonus[8];
extern const PackedScore phalanxBonus[8];
extern const PackedScore supportedBonus[8];

// Builds psqt from the half-board sources and mobilityBonus from its MG and
// EG rows. Called once at start-up, after the attack tables.
void initEvalTables();
