// Shared types, limits and constants of the whole engine.
#pragma once

#include <cstdint>

using Bitboard = uint64_t;
using Move = uint16_t;

enum Colour : int { WHITE = 0, BLACK = 1 };
enum PieceType : int { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5 };

constexpr int NO_SQUARE = 64;
// The en-passant file of a position where no pawn has just advanced two squares.
constexpr int NO_EP_FILE = 8;

// 0..11: white pawn, knight, bishop, rook, queen, king, then the black ones.
constexpr int pieceCode(int colour, int type) { return colour * 6 + type; }
constexpr Move MOVE_NONE = 0;

// Move layout: origin bits 0-5, destination bits 6-11, kind bits 12-15.
constexpr Move CAPTURE_FLAG = 0x4000;
constexpr Move PROMOTION_FLAG = 0x8000;
constexpr int KIND_QUIET = 0, KIND_DOUBLE_PUSH = 1, KIND_CASTLING = 2, KIND_CAPTURE = 4, KIND_EN_PASSANT = 5,
              KIND_PROMOTION = 8, KIND_CAPTURE_PROMOTION = 12;
// Promotions to a queen: the promotion kinds plus the queen's offset, 3.
constexpr int KIND_QUEEN_PROMOTION = KIND_PROMOTION + 3, KIND_QUEEN_CAPTURE_PROMOTION = KIND_CAPTURE_PROMOTION + 3;

constexpr int moveFrom(Move m) { return m & 63; }
constexpr int moveTo(Move m) { return (m >> 6) & 63; }
constexpr int moveKind(Move m) { return m >> 12; }
constexpr bool isCapture(Move m) { return (m & CAPTURE_FLAG) != 0; }
constexpr bool isPromotion(Move m) { return (m & PROMOTION_FLAG) != 0; }
constexpr bool isCastling(Move m) { return moveKind(m) == KIND_CASTLING; }
constexpr bool isEnPassant(Move m) { return moveKind(m) == KIND_EN_PASSANT; }
// For kinds 8..15: knight, bishop, rook or queen.
constexpr int promotedType(Move m) { return (moveKind(m) & 3) + 1; }
constexpr Move makeMoveCode(int from, int to, int kind) { return static_cast<Move>(from | (to << 6) | (kind << 12)); }

constexpr Move CASTLE_WHITE_KINGSIDE = 0x2184;
constexpr Move CASTLE_WHITE_QUEENSIDE = 0x2084;
constexpr Move CASTLE_BLACK_KINGSIDE = 0x2FBC;
constexpr Move CASTLE_BLACK_QUEENSIDE = 0x2EBC;

// Search scores.
constexpr int MATE_SCORE = 32766;
constexpr int MATE_BOUND = 32500;
constexpr int TB_WIN_SCORE = 16127;
constexpr int NO_SCORE = -32767;
constexpr int NO_EVAL = 32767;

constexpr int MAX_MOVES = 256;

// Fixed-capacity list; generators append without checking the capacity, which
// exceeds the number of pseudo-legal moves of any position the engine accepts.
template <typename T, int CAPACITY = MAX_MOVES>
struct SearchArrayList {
  T items[CAPACITY];
  int32_t count = 0;

  void push(T value) { items[count++] = value; }
  void clear() { count = 0; }
  bool empty() const { return count == 0; }
  T& operator[](int i) { return items[i]; }
  const T& operator[](int i) const { return items[i]; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }
};

using MoveList = SearchArrayList<Move>;

// Bitboard constants used across subsystems.
constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = 0x8080808080808080ULL;
constexpr Bitboard NOT_FILE_A = 0xFEFEFEFEFEFEFEFEULL;
constexpr Bitboard NOT_FILE_H = 0x7F7F7F7F7F7F7F7FULL;
constexpr Bitboard RANK_1 = 0xFFULL;
constexpr Bitboard RANK_8 = 0xFF00000000000000ULL;
constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;

constexpr Bitboard squareBit(int square) { return 1ULL << square; }
constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 3; }
constexpr int relativeRank(int colour, int square) { return colour == WHITE ? rankOf(square) : 7 - rankOf(square); }
