/*
 * Holds the weights of the static evaluation and brings two groups of them into the packed form in
 * which terms are summed. Piece-square and mobility weights are written as separate middle-game
 * and end-game numbers in file-local tables, and initEvalTables packs them into psqt and
 * mobilityBonus, which has to happen before either is read. The other tables are constants that
 * need no such step.
 */
#include "eval/eval_params.h"

// Static storage, so all zero until initEvalTables has run: an evaluation made earlier would find
// no placement value for any piece.
PackedScore psqt[2][6][64];
PackedScore mobilityBonus[5][28];

namespace {

// Half boards, files a..d (h..e mirror them). Row 0 is the owner's eighth
// rank, row 7 its first. [type][row * 4 + column][mg, eg]
const int psqtSource[6][32][2] = {
    // pawn
    {{0, 0},   {0, 0},   {0, 0},    {0, 0},  {16, 24}, {6, 28},   {40, 30}, {48, 30}, {10, 26}, {15, 26},   {36, 20},
     {42, 20}, {-4, 10}, {2, 10},   {2, 2},  {10, 2},  {-13, -5}, {-6, 0},  {0, -2},  {10, -2}, {-11, -12}, {-2, -3},
     {0, 0},   {2, 0},   {-5, -12}, {6, -3}, {1, 2},   {3, 2},    {0, 0},   {0, 0},   {0, 0},   {0, 0}},
    // knight
    {{-127, -65}, {-42, -31}, {-39, -22}, {-32, -11}, {-20, -6},  {-8, 0},    {2, 4},    {18, 12},
     {-5, 0},     {6, 4},     {15, 12},   {25, 18},   {21, 10},   {11, 11},   {28, 18},  {32, 25},
     {6, 3},      {9, 13},    {18, 16},   {24, 20},   {-11, -7},  {9, 0},     {6, 4},    {14, 15},
     {-17, -8},   {-8, 3},    {-3, -3},   {7, 5},     {-57, -30}, {-16, -13}, {-13, -4}, {-10, 0}},
    // bishop
    {{-21, -6}, {-27, -3}, {-20, -7}, {-20, -18}, {-30, -4}, {-24, -2}, {-6, 4},  {-15, 3}, {6, 0},   {2, 0},  {-4, 0},
     {4, 3},    {1, 0},    {14, 2},   {5, 4},     {15, -3},  {9, 0},    {7, 2},   {6, 2},   {15, -4}, {4, -1}, {14, 5},
     {5, 2},    {10, 0},   {5, -4},   {6, -2},    {10, -2},  {5, -13},  {-8, -7}, {5, 4},   {-8, 0},  {-2, 0}},
    // rook
    {{-5, 0}, {0, 0},  {0, 0},  {0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 0}, {-5, 0}, {0, 0},  {0, 0},
     {0, 0},  {-5, 0}, {0, 0},  {0, 0}, {0, 0}, {-5, 0}, {0, 0},  {0, 0},  {0, 0},  {-5, 0}, {0, 0},
     {0, 0},  {0, 0},  {-5, 0}, {0, 0}, {0, 0}, {0, 0},  {-5, 0}, {0, 0},  {0, 0},  {0, 0}},
    // queen
    {{-19, -9},  {-10, 0}, {-5, 5},  {-5, 5},  {-12, -3},  {-21, 5},   {-7, 9},    {-6, 12},
     {-5, 0},    {-3, 13}, {0, 18},  {7, 25},  {-5, 12},   {-3, 20},   {-3, 25},   {-9, 30},
     {-1, 8},    {1, 18},  {-3, 23}, {-9, 26}, {1, -6},    {10, 0},    {-1, 8},    {-2, 10},
     {-10, -19}, {3, -17}, {8, -12}, {6, -8},  {-10, -26}, {-18, -23}, {-14, -21}, {2, -18}},
    // king
    {{-37, -76}, {-32, -15}, {-34, -8}, {-45, -7}, {-34, -20}, {-28, 24}, {-32, 34}, {-38, 35},
     {-32, 10},  {-24, 37},  {-28, 42}, {-30, 44}, {-31, -6},  {-27, 30}, {-30, 34}, {-31, 37},
     {-35, -18}, {-20, 15},  {-32, 22}, {-32, 28}, {-4, -24},  {20, -3},  {-14, 11}, {-23, 16},
     {40, -32},  {54, -11},  {11, 0},   {-16, 3},  {31, -70},  {61, -39}, {22, -24}, {-18, -21}},
};

// [knight, bishop, rook, queen, king][count]; counts past the listed ones are 0.
const int mobilityMg[5][28] = {
    {-56, -6, 12, 24, 34, 36, 40, 44, 49},
    {-45, -16, 6, 12, 21, 23, 24, 26, 28, 31, 37, 45, 52, 62},
    {-91, -56, -18, -4, 0, 5, 8, 14, 17, 25, 30, 31, 32, 32, 36},
    {-101, -85, -64, -38, -28, -16, -11, -8, -5, -3, -1, 2,  5,  7,
     10,   12,  15,  17,  19,  21,  23,  25, 26, 27, 29, 30, 31, 32},
    {-16, 21, 31, 17, 11, 5, 0, -5, -5},
};
// Each row has to list as many counts as its row in mobilityMg, because a missing entry becomes 0
// and leaves one phase unscored. The lengths are the most squares a piece can reach plus one for
// count 0: 9 for knight and king, 14 for bishop, 15 for rook, 28 for queen.
const int mobilityEg[5][28] = {
    {-100, -49, -2, 12, 19, 24, 31, 32, 34},
    {-93, -48, -16, 5, 14, 22, 26, 30, 34, 35, 36, 40, 45, 47},
    {-110, -64, -4, 28, 40, 49, 56, 61, 66, 71, 77, 81, 84, 90, 92},
    {-104, -80, -64, -43, -24, -19, -10, -2, 4,  10, 15, 18, 20, 23,
     25,   27,  29,  31,  33,  35,  37,  39, 41, 43, 45, 47, 49, 51},
    {-58, -21, 3, 16, 18, 12, 21, 16, 2},
};

constexpr Bitboard FILE_MASK_A = FILE_A, FILE_MASK_B = FILE_A << 1, FILE_MASK_C = FILE_A << 2,
                   FILE_MASK_D = FILE_A << 3, FILE_MASK_E = FILE_A << 4, FILE_MASK_F = FILE_A << 5,
                   FILE_MASK_G = FILE_A << 6, FILE_MASK_H = FILE_A << 7;
constexpr Bitboard FILES_A_TO_C = FILE_MASK_A | FILE_MASK_B | FILE_MASK_C;
constexpr Bitboard FILES_D_TO_E = FILE_MASK_D | FILE_MASK_E;
constexpr Bitboard FILES_F_TO_H = FILE_MASK_F | FILE_MASK_G | FILE_MASK_H;
constexpr Bitboard FILES_A_TO_D = FILES_A_TO_C | FILE_MASK_D;
constexpr Bitboard FILES_C_TO_F = FILE_MASK_C | FILES_D_TO_E | FILE_MASK_F;
constexpr Bitboard FILES_E_TO_H = FILE_MASK_E | FILES_F_TO_H;

}  // namespace

// Rank 0 can stand for a missing pawn because no pawn is ever on its own first rank. At edge
// distance 1 a pawn on rank index 1 gives 38 and none gives -22, a swing of 60. The header's
// extern declarations give this and the later const tables external linkage, which a
// namespace-scope const otherwise lacks.
const int shelterWeights[4][8] = {
    {-15, 23, 27, 12, 6, 7, 10, 0},
    {-22, 38, 23, -8, -6, -1, 2, 0},
    {-14, 39, 2, -6, -1, 0, 0, 0},
    {-4, 13, 12, 7, -4, -9, -5, 0},
};

// Columns 5 to 7 are 0 in all three kinds, so those ranks add nothing; the second kind is also 0
// in columns 0 and 1.
const int stormWeights[3][4][8] = {
    {
        {23, -31, 31, 18, 11, 0, 0, 0},
        {19, -31, 50, 15, 5, 0, 0, 0},
        {7, 20, 49, 27, 18, 0, 0, 0},
        {9, -11, 28, 17, 15, 0, 0, 0},
    },
    {
        {0, 0, 27, -5, -1, 0, 0, 0},
        {0, 0, 60, -2, -1, 0, 0, 0},
        {0, 0, 66, 0, -2, 0, 0, 0},
        {0, 0, 49, 11, 0, 0, 0, 0},
    },
    {
        {0, -6, 23, 17, 1, 0, 0, 0},
        {0, -13, 29, 14, 9, 0, 0, 0},
        {0, -4, 36, 24, 10, 0, 0, 0},
        {0, -7, 5, 22, 7, 0, 0, 0},
    },
};

// The two steps differ: going from two rights to one costs 42, giving up the last costs 31.
const int castlingBonus[3] = {0, 31, 73};
// PieceType indexes this table and attackerWeight directly, so slot 0 belongs to the pawn and
// stays 0. KING, index 5, would read past the end.
const int zoneAttackWeight[5] = {0, 8, 10, 7, 10};
const int attackerWeight[5] = {0, 8, 5, 7, 3};

const Bitboard narrowWingMask[8] = {FILES_A_TO_C, FILES_A_TO_C, FILES_A_TO_C, FILES_D_TO_E,
                                    FILES_D_TO_E, FILES_F_TO_H, FILES_F_TO_H, FILES_F_TO_H};
// Each wide mask contains the narrow one for the same king file. Neighbouring wide masks overlap,
// as a to d and c to f share two files, while different narrow masks never do.
const Bitboard wideWingMask[8] = {FILES_A_TO_D, FILES_A_TO_D, FILES_A_TO_D, FILES_C_TO_F,
                                  FILES_C_TO_F, FILES_E_TO_H, FILES_E_TO_H, FILES_E_TO_H};

// The first set is b to g on ranks 5 and 6 plus c to f on rank 4; the second is its mirror image
// across the middle of the board.
const Bitboard outpostSquares[2] = {0x00007E7E3C000000ULL, 0x0000003C7E7E0000ULL};

// A negative middle-game half borrows from the end-game half: S(-2, 4) is 0x0003FFFE, whose high
// half alone reads 3. Added to PACKED_ORIGIN it gives 0x80047FFE, from which mgOf and egOf recover
// -2 and 4.
const PackedScore passedRankBonus[8] = {S(0, 0),   S(-2, 2),  S(-2, 4),    S(6, 17),
                                        S(30, 28), S(56, 54), S(111, 124), S(0, 0)};
const PackedScore passedFileBonus[8] = {S(22, 19),  S(13, 10), S(-11, 2), S(-10, -5),
                                        S(-10, -5), S(-11, 2), S(13, 10), S(22, 19)};
const PackedScore phalanxBonus[8] = {S(0, 0), S(6, 0), S(4, 4), S(13, 9), S(29, 19), S(63, 46), S(80, 74), S(0, 0)};
const PackedScore supportedBonus[8] = {S(0, 0), S(0, 0), S(14, 6), S(9, 6), S(17, 10), S(36, 31), S(69, 62), S(0, 0)};

void initEvalTables() {
  for (int type = PAWN; type <= KING; ++type) {
    for (int i = 0; i < 32; ++i) {
      // Pawn entry 4 is row 1, column 0: its S(16, 24) goes to squares 48 and 55 for White, and to
      // 8 and 15 for Black.
      const int row = i / 4, column = i % 4;
      const PackedScore v = S(psqtSource[type][i][0], psqtSource[type][i][1]);
      // White reads the half board upside down (row 0 lands on rank 8),
      // Black as written; both mirror it about the d/e line.
      psqt[WHITE][type][(7 - row) * 8 + column] = v;
      psqt[WHITE][type][(7 - row) * 8 + (7 - column)] = v;
      // Black's values keep the same sign as White's; the subtraction comes later, when the two
      // accumulators are compared.
      psqt[BLACK][type][row * 8 + column] = v;
      psqt[BLACK][type][row * 8 + (7 - column)] = v;
    }
  }
  for (int piece = 0; piece < 5; ++piece)
    for (int count = 0; count < 28; ++count)
      mobilityBonus[piece][count] = S(mobilityMg[piece][count], mobilityEg[piece][count]);
}
