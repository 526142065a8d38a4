// The position record, its Zobrist keys and the in-place move operations.
// A Board is a flat record with no pointers: callers copy it and apply the
// move to the copy (copy-make); there is no unmake.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

struct Board {
  Bitboard occupancy[2];  // white, black
  Bitboard pieces[2][6];  // [colour][pawn..king]
  uint64_t zobristKey;
  uint8_t epFile;          // file of a pawn that just advanced two squares, or NO_EP_FILE
  uint8_t castlingRights;  // bit 0 K, bit 1 Q, bit 2 k, bit 3 q
  uint16_t sideToMove;
  uint16_t moveNumber;
  uint16_t fiftyMoveCounter;  // half-moves since the last capture or pawn move
  uint8_t kingSquare[2];
  // Per right (K, Q, k, q), the file of the rook it castles with: h and a in
  // standard chess, any file in Chess960. Moves never change them; a right
  // that is gone keeps its last file, which nothing reads.
  uint8_t castlingRookFile[4];
  // Per square, the piece standing there as type | colour << 3, or
  // NO_OCCUPANT: the same position as the sets, read in one load where a
  // move's mover or victim is wanted.
  uint8_t occupant[64];
};

// The largest half-move clock and move number: what a FEN may give, and
// where moves leave the counters once they reach it, so that no input wraps
// them. Past a hundred half-moves every clock means the same to the rules.
constexpr uint16_t MAX_HALF_MOVE_CLOCK = 65535 - 256;
constexpr uint16_t MAX_MOVE_NUMBER = 65535 - 256;

constexpr uint8_t NO_OCCUPANT = 0xFF;
constexpr uint8_t occupantCode(int colour, int type) { return uint8_t(type | colour << 3); }

// Copied at every node: keep it flat, and no larger than it must be.
static_assert(sizeof(Board) == 200, "Board must stay a flat 200-byte record");

// Castling right bits and what each one moves: the king ends on the g-file
// (h-side) or the c-file (a-side), the rook next to it on f or d.
constexpr int castlingRight(int colour, bool aSide) { return 2 * colour + int(aSide); }
constexpr int castlingKingTo(int right) { return (right >> 1) * 56 + ((right & 1) ? 2 : 6); }
constexpr int castlingRookTo(int right) { return (right >> 1) * 56 + ((right & 1) ? 3 : 5); }
// The right a castling move uses: its colour by the king's rank, its side by
// the king's destination file.
constexpr int castlingRightOf(Move move) { return ((move >> 11) & 1) * 2 + int(((move >> 6) & 7) == 2); }
inline int castlingRookFrom(const Board& board, int right) { return (right >> 1) * 56 + board.castlingRookFile[right]; }

constexpr int ZOBRIST_SIDE_INDEX = 768;
constexpr int ZOBRIST_CASTLING_INDEX = 769;
constexpr int ZOBRIST_EP_INDEX = 785;
constexpr int ZOBRIST_KEY_COUNT = 794;

extern uint64_t zobristKeys[ZOBRIST_KEY_COUNT];
extern Board startPosition;

inline uint64_t pieceKey(int pieceCode, int square) { return zobristKeys[pieceCode * 64 + square]; }

// Fills the key table (MT19937-64 seeded with 61280152908) and builds startPosition.
void initZobrist();
// Rook files h, a, h, a: those of standard chess, kept also where no right is held.
void setStandardRookFiles(Board& board);

void makeMove(Board& board, Move move, int colour);
// Whether after, reached from before by move, agrees with a position rebuilt
// from its pieces: sets, occupancy, occupants, kings, key and counters. Debug and
// sanitizer builds check it after every makeMove.
bool movedConsistently(const Board& before, Move move, const Board& after);
void makeNullMove(Board& board);
void unmakeNullMove(Board& board, uint8_t savedEpFile);

// The type of colour's piece on a square known to hold one, such as the
// origin of a generated move; a square without one of colour's pieces (the
// empty destination of en passant) reads as a pawn.
inline int occupiedPieceType(const Board& board, int colour, int square) {
  const int code = board.occupant[square];
  return code >> 3 == colour ? code & 7 : PAWN;
}

// 0..5 for colour's piece type on square, -1 if colour has none there.
inline int pieceTypeOn(const Board& board, int colour, int square) {
  const int code = board.occupant[square];
  return code >> 3 == colour ? code & 7 : -1;
}

// Rebuilds occupant from the piece sets, for a board put together set by set.
void fillOccupants(Board& board);

// The key the position will have after move, as far as a cheap reckoning
// goes: castling-right changes are left out. Good for prefetching the table
// entry of the child before the move is made; never for identifying it.
// type is the mover's type, or -1 for an empty origin.
inline uint64_t keyAfterMove(const Board& board, Move move, int type) {
  const int colour = board.sideToMove, from = moveFrom(move), to = moveTo(move), kind = moveKind(move);
  const int newType = kind >= KIND_PROMOTION ? promotedType(move) : type;
  uint64_t key = board.zobristKey ^ zobristKeys[ZOBRIST_SIDE_INDEX] ^ zobristKeys[ZOBRIST_EP_INDEX + board.epFile] ^
                 zobristKeys[ZOBRIST_EP_INDEX + (kind == KIND_DOUBLE_PUSH ? fileOf(from) : NO_EP_FILE)];
  if (type < 0) return key;
  key ^= pieceKey(pieceCode(colour, type), from) ^ pieceKey(pieceCode(colour, newType), to);
  if (kind == KIND_CASTLING) {
    const int right = castlingRightOf(move);
    key ^= pieceKey(pieceCode(colour, ROOK), castlingRookFrom(board, right)) ^
           pieceKey(pieceCode(colour, ROOK), castlingRookTo(right));
  }
  if (isCapture(move)) {
    const int them = colour ^ 1;
    const int square = kind == KIND_EN_PASSANT ? board.epFile + 24 + 8 * them : to;
    const int captured = kind == KIND_EN_PASSANT ? PAWN : pieceTypeOn(board, them, square);
    if (captured >= 0) key ^= pieceKey(pieceCode(them, captured), square);
  }
  return key;
}

inline uint64_t keyAfterMove(const Board& board, Move move) {
  return keyAfterMove(board, move, pieceTypeOn(board, board.sideToMove, moveFrom(move)));
}

// The key the position will have after makeNullMove.
inline uint64_t keyAfterNullMove(const Board& board) {
  return board.zobristKey ^ zobristKeys[ZOBRIST_SIDE_INDEX] ^ zobristKeys[ZOBRIST_EP_INDEX + board.epFile] ^
         zobristKeys[ZOBRIST_EP_INDEX + NO_EP_FILE];
}

// Piece codes (colour * 6 + type) per square, -1 for an empty square.
std::array<int32_t, 64> toMailbox(const Board& board);

uint64_t computeKey(const Board& board);

inline Bitboard allPieces(const Board& board) { return board.occupancy[0] | board.occupancy[1]; }
