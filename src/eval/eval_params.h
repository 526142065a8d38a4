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

// Scores are kept in units of which an end-game pawn holds 128; centipawns
// are what the user sees.
constexpr int UNITS_PER_PAWN = 128;
constexpr int toCentipawns(int value) { return value * 100 / UNITS_PER_PAWN; }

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

// The weights of every term, in one place. Values are in the evaluation's
// internal units (a pawn is 100 in the middle game, 128 in the end game);
// PackedScore weights carry both phases, plain ints are one phase as noted.

// The side to move is, on average, a little better off.
constexpr int TEMPO = 22;
// Knights thrive in closed positions: per knight, weight x rams squared / 4.
constexpr int KNIGHT_RAMS_MG = 2, KNIGHT_RAMS_EG = 7;
// End game: a king nearer the pawns is worth this much per square of the
// average distance; the score is pulled toward a draw when few pawns on few
// files, kings facing each other across ranks, make the ending hard to win.
constexpr int PAWN_KING_DISTANCE = 16;
constexpr int PULL_PER_PAWN_FILE = 5, PULL_PER_PAWN = 6, PULL_KING_OFFSET = 2, PULL_BASE = 42;
// The blend runs over an end-game weight of 0..1000; scale factors are over
// NEUTRAL_SCALE, which leaves the score as it is.
constexpr int NEUTRAL_SCALE = 32;

// Pieces.
constexpr PackedScore BISHOP_PAWN_COLOUR = S(-5, -5), BISHOP_RAMMED_COLOUR = S(-4, -8);
constexpr PackedScore MINOR_BEHIND_PAWN = S(14, 0);
constexpr int OUTPOST_KNIGHT = 0, OUTPOST_BISHOP = 1;
// [knight, bishop][defended by a pawn]: on an outpost, or able to reach one.
constexpr PackedScore OUTPOST_BONUS[2][2] = {{S(32, 26), S(53, 37)}, {S(25, 20), S(54, 33)}};
constexpr PackedScore OUTPOST_REACH_BONUS[2][2] = {{S(9, 18), S(22, 32)}, {S(7, 13), S(23, 19)}};
constexpr PackedScore LONG_DIAGONAL = S(26, 0);
constexpr PackedScore ROOK_OPEN_FILE = S(37, 12), ROOK_HALF_OPEN_FILE = S(21, 1);
constexpr PackedScore ROOK_ON_PAWN_RANK = S(7, 11);
// Mobility into the centre, middle game only: per square of CENTRE4 and of CENTRE12.
constexpr int CENTRE4_MOVE = 5, CENTRE12_MOVE = 2;

// Threats.
constexpr PackedScore LOOSE_PAWN = S(-3, -15), LOOSE_MINOR = S(-25, -41);
constexpr PackedScore ROOK_BY_MINOR = S(-74, -26), QUEEN_BY_MINOR = S(-69, -36), QUEEN_BY_ROOK = S(-78, -41);
constexpr PackedScore PIECE_BY_PAWN = S(-76, -32);
constexpr PackedScore UNDEFENDED_PAWN_AHEAD = S(-14, -4), UNDEFENDED_MINOR_AHEAD = S(-12, -5);

// Pawns.
constexpr PackedScore PATH_FREE = S(6, 22), BLOCK_FREE = S(5, 10);
constexpr PackedScore PATH_DEFENDED = S(9, 13), BLOCK_DEFENDED = S(10, 8);
constexpr PackedScore ENEMY_KING_DISTANCE = S(1, 7), OWN_KING_DISTANCE = S(2, 3);
constexpr PackedScore DOUBLED = S(-3, -20);
constexpr PackedScore ISOLATED = S(-19, -9), ISOLATED_OPEN = S(-3, -11);
constexpr PackedScore BACKWARD = S(-10, -7), BACKWARD_OPEN = S(-16, -9);
constexpr PackedScore UNSUPPORTED = S(-5, -1);

// Space, counted in plain amounts and divided per phase.
constexpr int SPACE_BEHIND_CENTRE = 39, SPACE_BEHIND_FLANK = 16;
constexpr int SPACE_AHEAD_CENTRE = 14, SPACE_AHEAD_FLANK = 1;
constexpr int SPACE_MG_DIVISOR = 512, SPACE_EG_DIVISOR = 1024;

// King safety, middle game only.
// King danger, in points before dangerPoints turns them into a score.
// Every attack starts a little below zero: one piece near the king is no attack.
constexpr int DANGER_START = -18;
// Each attacked zone square that the king's side defends at most once, or only by the queen.
constexpr int WEAK_ZONE_SQUARE = 24;
// Safe checks: a square outside the zone from which an enemy piece could check.
constexpr int SAFE_KNIGHT_CHECK = 56, SAFE_BISHOP_CHECK = 25, SAFE_ROOK_CHECK = 65, SAFE_QUEEN_CHECK = 53;
// Pressure on the king's wing, offset by the shelter; both divided by the divisor.
constexpr int WING_PRESSURE = 72, WING_SHELTER_RELIEF = 10, WING_DIVISOR = 32;
// A minor piece that does not guard the king's nearer ranks, or its wing.
constexpr int IDLE_MINOR_DEFENDER = 15;
// An enemy pawn chain aimed at the king, and a bishop behind it.
constexpr int CHAIN_STEP = 8, CHAIN_BISHOP = 8;
// Without a queen the attack loses much of its bite.
constexpr int NO_ENEMY_QUEEN = -44;
// An enemy pawn right in front of a king in the corner file locks it in but also shields it.
constexpr int CORNER_PAWN_SHIELD = 140;

// Endings, in end-game units.
// A rook or queen against a bare king, or two pieces that can mate, win:
// the lone king is driven to the edge.
constexpr int MATING_SCORE = 9600;
// A pawn and one more unit against a bare king, more as the pawn advances.
constexpr int PAWN_ENDING_SCORE = 4800, PAWN_ENDING_RANK = 8;
// Bishop and knight mate only in a corner of the bishop's colour.
constexpr int BISHOP_CORNER_DISTANCE = 20;
// King and pawn against king: a small edge, growing with the pawn's rank.
constexpr int KING_PAWN_SCORE = 192, KING_PAWN_RANK = 5;
// Opposite-coloured bishops draw often, more so without other pieces; a
// small material lead with at most one pawn seldom wins. Factors over
// NEUTRAL_SCALE.
constexpr int OPPOSITE_BISHOPS_WITH_PIECES = 29, OPPOSITE_BISHOPS_ALONE = 13;
constexpr int SMALL_LEAD_WITH_PAWN = 23;
constexpr int SMALL_LEAD_MINOR = 1, SMALL_LEAD_AGAINST_MINOR = 4, SMALL_LEAD_AGAINST_MORE = 8;
// Opposite bishops scale once the end game outweighs this (of 1000); a lead
// up to a knight's worth counts as small; a side up to a minor and a pawn has
// only a minor piece (middle-game material).
constexpr int OPPOSITE_BISHOPS_PHASE = 750;
constexpr int SMALL_LEAD = materialValues[MG][KNIGHT];
constexpr int MINOR_AND_PAWN = 497, ONE_MINOR = materialValues[MG][BISHOP];

// [colour][type][square], built by initEvalTables.
extern PackedScore psqt[2][6][64];

// The piece-square score of colour's pieces of one type on the squares of set.
inline PackedScore pieceSquareSum(int colour, int type, Bitboard set) {
  PackedScore sum = 0;
  for (; set; set &= set - 1) sum += psqt[colour][type][__builtin_ctzll(set)];
  return sum;
}
// [knight, bishop, rook, queen, king][count], built by initEvalTables.
constexpr int MOBILITY_KNIGHT = 0, MOBILITY_BISHOP = 1, MOBILITY_ROOK = 2, MOBILITY_QUEEN = 3, MOBILITY_KING = 4;
extern PackedScore mobilityBonus[5][28];

// King safety (middle game only, plain integers).
extern const int shelterWeights[4][8];   // [edge distance][relative rank; 0 = no pawn]
extern const int stormWeights[3][4][8];  // [kind][edge distance][relative rank; 0 = no pawn]
extern const int castlingBonus[3];       // [castling rights still held]
extern const int zoneAttackWeight[5];    // indexed by piece type, knight..queen
extern const int attackerWeight[5];      // indexed by piece type, knight..queen

// Pieces and pawns.
extern const PackedScore passedRankBonus[8];
extern const PackedScore passedFileBonus[8];
extern const PackedScore phalanxBonus[8];
extern const PackedScore supportedBonus[8];

// Builds psqt from the half-board sources and mobilityBonus from its MG and
// EG rows. Called once at start-up, after the attack tables.
void initEvalTables();
